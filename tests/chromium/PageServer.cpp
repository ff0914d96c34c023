/*
 * Serves small HTML files from a temporary folder through Python's http.server. The constructor
 * blocks until the server has printed its port, from which root_ is built; the page methods then
 * write into the served folder and return root_ plus the file name. Pages can be added while the
 * server runs, since it looks a file up at each request.
 */
#include "PageServer.h"

#include <QFile>
#include <QRegularExpression>
#include <stdexcept>

namespace {

// Python starts in well under a second; under load it takes longer.
constexpr int kStartMilliseconds = 60000;

}  // namespace

PageServer::PageServer() {
  if (!folder_.isValid()) {
    throw std::runtime_error("no temporary folder for the pages");
  }
  server_.setStandardErrorFile(QProcess::nullDevice());
  // Port 0: the system picks a free one, which the server's first line names.
  server_.start(QStringLiteral("python3"),
                {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                 QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                 QStringLiteral("--directory"), folder_.path(), QStringLiteral("0")});
  const QRegularExpression port(QStringLiteral(" port (\\d+) "));
  QByteArray said;
  // The line may arrive in pieces, and -u keeps Python from holding it in its buffer; " port 40123
  // " in it gives 40123.
  while (!said.contains('\n')) {
    if (!server_.waitForReadyRead(kStartMilliseconds)) {
      throw std::runtime_error("the page server did not start: " +
                               server_.errorString().toStdString());
    }
    said += server_.readAllStandardOutput();
  }
  const QRegularExpressionMatch found = port.match(QString::fromUtf8(said));
  if (!found.hasMatch()) {
    throw std::runtime_error("the page server named no port: " + said.toStdString());
  }
  root_ = QStringLiteral("http://127.0.0.1:%1/").arg(found.captured(1));
}

PageServer::~PageServer() {
  server_.kill();
  // Waits so that the server has ended before folder_ is deleted.
  server_.waitForFinished();
}

QString PageServer::Page(const QString& name) {
  return Written(name, QStringLiteral("<title>%1</title><p>%1</p>").arg(name));
}

QString PageServer::MarkingPage(const QString& name) {
  // The mark goes in without its '#', as "wczytana": location.hash puts one in front.
  return Written(name,
                 QStringLiteral("<title>%1</title><p>%1</p><script>location.hash = '%2';</script>")
                     .arg(name, QLatin1String(kLoadedMark).mid(1)));
}

QString PageServer::Written(const QString& name, const QString& body) {
  const QString file = folder_.filePath(name + QStringLiteral(".html"));
  // The first body written under a name stays, whichever method asked for it.
  if (!QFile::exists(file)) {
    QFile page(file);
    if (!page.open(QIODevice::WriteOnly)) {
      throw std::runtime_error("cannot write the page " + name.toStdString());
    }
    page.write(body.toUtf8());
  }
  return root_ + name + QStringLiteral(".html");
}
