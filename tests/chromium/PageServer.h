#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Small pages of the test's own, each with its name as its title, served over HTTP on
// the loopback interface (a window may not be sent to a file address). The server ends
// with this object.
class PageServer {
 public:
  // Returns once the server answers on its port.
  PageServer();
  ~PageServer();

  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  // The address of the page of this name, written on first use.
  QString Page(const QString& name);

 private:
  QTemporaryDir folder_;
  QProcess server_;
  QString root_;
};
