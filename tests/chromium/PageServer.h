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
  // A page that, once loaded, goes to its own address with kLoadedMark after it, as a mark
  // that comes after every notice Chromium gives of the navigation to it.
  QString MarkingPage(const QString& name);
  static constexpr char kLoadedMark[] = "#wczytana";

 private:
  QString Written(const QString& name, const QString& body);

  QTemporaryDir folder_;
  QProcess server_;
  QString root_;
};
