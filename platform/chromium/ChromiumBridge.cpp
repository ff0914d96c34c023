#include "ChromiumBridge.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusError>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <optional>
#include <utility>

#include "BrowserWindowValues.h"
#include "ProfileLeftovers.h"

namespace {

// The X11 class of the managed Chromium's windows, which the desktop entry names in
// StartupWMClass.
const QString kChromiumWindowClass = QStringLiteral("pl.kafran.Chromium");

const QString kStartFailed = QStringLiteral("pl.kafran.Chromium.Error.StartFailed");
const QString kOpenFailed = QStringLiteral("pl.kafran.Chromium.Error.OpenFailed");

// Debian's chromium starter loads every folder here into every Chromium it starts
// (/etc/chromium.d/extensions adds them with --load-extension), Kafran's own extension
// among them when the package is installed (packaging/Install.cmake names its folder).
const QString kSystemExtensions = QStringLiteral("/usr/share/chromium/extensions");
const QString kKafranExtensionFolder = QStringLiteral("kafran");
const QString kLoadExtension = QStringLiteral("--load-extension=");

// The extensions the managed Chromium loads: the bridge's own helper, when there is one;
// the system's, as Debian's starter gives them, but for Kafran's, whose host would put
// every window on the bus a second time; then those the flags name.
QString LoadedExtensions(const QStringList& flags, const QString& helper) {
  QStringList folders;
  if (!helper.isEmpty()) {
    folders.append(helper);
  }
  const QStringList system = QDir(kSystemExtensions).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& name : system) {
    if (name != kKafranExtensionFolder) {
      folders.append(kSystemExtensions + QLatin1Char('/') + name);
    }
  }
  for (const QString& flag : flags) {
    if (flag.startsWith(kLoadExtension)) {
      folders.append(flag.mid(kLoadExtension.size()).split(QLatin1Char(','), Qt::SkipEmptyParts));
    }
  }
  return kLoadExtension + folders.join(QLatin1Char(','));
}

}  // namespace

ChromiumBridge::ChromiumBridge(QString program, QString profile, QString cache, QStringList flags,
                               QObject* parent)
    : QObject(parent),
      program_(std::move(program)),
      profile_(std::move(profile)),
      cache_(std::move(cache)),
      flags_(std::move(flags)) {
  // Chromium keeps its crash reports beside the usual Chromium's profile
  // (~/.config/chromium) whatever profile it is given, unless told otherwise; only this
  // variable moves them, and they belong with the profile.
  qputenv("BREAKPAD_DUMP_LOCATION", QFile::encodeName(profile_ + QStringLiteral("/Crash Reports")));
  helper_ = ChromiumSession::WriteHelper(profile_);
  if (helper_.isEmpty()) {
    std::fprintf(stderr,
                 "kafran-chromium: cannot write the bridge's extension into the profile; the "
                 "front tab of a minimised window is not known\n");
  }
}

QStringList ChromiumBridge::Arguments(bool ownFirstWindow, const QStringList& addresses) const {
  QStringList arguments = {
      QStringLiteral("--remote-debugging-pipe"),
      QStringLiteral("--user-data-dir=") + profile_,
      QStringLiteral("--disk-cache-dir=") + cache_,
      // A class of its own, which the desktop entry names, so that a dock groups the
      // windows under their launcher.
      QStringLiteral("--class=") + kChromiumWindowClass,
      // Nothing of its own reaches out to the network, and it asks the person nothing
      // on a fresh profile.
      QStringLiteral("--no-first-run"),
      QStringLiteral("--no-default-browser-check"),
      QStringLiteral("--disable-background-networking"),
      QStringLiteral("--disable-component-update"),
      QStringLiteral("--disable-sync"),
      QStringLiteral("--disable-default-apps"),
      QStringLiteral("--disable-quic"),
      QStringLiteral("--disable-gpu"),
  };
  // Chromium's sandbox refuses to run as root; only then does it go.
  if (::geteuid() == 0) {
    arguments.append(QStringLiteral("--no-sandbox"));
  }
  if (!ownFirstWindow) {
    arguments.append(QStringLiteral("--no-startup-window"));
  }
  // Chromium takes the last of a flag given twice, so this list, after the starter's,
  // is the one that counts.
  arguments.append(LoadedExtensions(flags_, helper_));
  for (const QString& flag : flags_) {
    if (!flag.startsWith(kLoadExtension)) {
      arguments.append(flag);
    }
  }
  arguments.append(addresses);
  return arguments;
}

bool ChromiumBridge::StartChromium(const QStringList& addresses, QString* error) {
  session_ = StartSession(Arguments(true, addresses), error);
  return session_ != nullptr;
}

ChromiumSession* ChromiumBridge::StartSession(const QStringList& arguments, QString* error) {
  // A Chromium killed with an earlier bridge left its links behind.
  RemoveProfileLeftovers(profile_);
  auto* session = new ChromiumSession(program_, arguments, profile_, this);
  if (!session->Start(error)) {
    delete session;
    return nullptr;
  }
  connect(session, &ChromiumSession::Ended, this, [this, session] { OnSessionEnded(session); });
  return session;
}

void ChromiumBridge::OpenWindow(const QString& address) {
  if (const std::optional<QString> why = WhyRefused(address)) {
    sendErrorReply(kAddressRefused, *why);
    return;
  }
  setDelayedReply(true);
  Serve({address, message()});
}

void ChromiumBridge::Serve(Request request) {
  if (session_ == nullptr) {
    QString error;
    session_ = StartSession(Arguments(false, {}), &error);
    if (session_ == nullptr) {
      QDBusConnection::sessionBus().send(request.call.createErrorReply(
          kStartFailed, QStringLiteral("Nie można uruchomić Chromium: %1").arg(error)));
      return;
    }
  }
  if (!session_->IsTakingRequests()) {
    waiting_.append(std::move(request));
    return;
  }
  session_->OpenWindow(request.address, [this, request](const QString& error) mutable {
    if (error.isEmpty()) {
      QDBusConnection::sessionBus().send(request.call.createReply());
    } else if (!request.retried && (session_ == nullptr || !session_->IsTakingRequests())) {
      request.retried = true;
      Serve(std::move(request));
    } else {
      QDBusConnection::sessionBus().send(request.call.createErrorReply(
          kOpenFailed, QStringLiteral("Chromium nie otworzył okna: %1").arg(error)));
    }
  });
}

void ChromiumBridge::OnSessionEnded(ChromiumSession* session) {
  if (session_ == session) {
    session_ = nullptr;
  }
  session->deleteLater();
  const QList<Request> waiting = std::exchange(waiting_, {});
  for (const Request& request : waiting) {
    Serve(request);
  }
}
