// Kafran itself, with its real collection of browser windows on a private session bus,
// beside the user's browser under a Wayland compositor that lets no program place windows
// (weston): "Odśwież listę" ends with the desktop's reason in Polish, lists no window with
// a position it does not have, and the saved sets stay as they were.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <string>
#include <vector>

#include "BusTestSupport.h"
#include "FileBytes.h"
#include "Glowny.h"
#include "PrivateBus.h"
#include "ScriptedExtension.h"
#include "TApplication.h"
#include "TemporaryFolder.h"

namespace {

const std::string kZapisanyZestaw = "Praca\r\n1\r\nhttp://example.com/\r\n1\r\n2\r\n3\r\n4\r\n";

TEST(KafranUnderWeston, RefreshEndsWithTheDesktopsReasonAndTheSavedSetsStay) {
  const TemporaryFolder folder("kafran-weston");
  const std::string plik = folder.PathOf("kafran.txt");
  WriteBytes(plik, kZapisanyZestaw);
  TfGlowny::UstawPlikKonfiguracji(plik);

  QProcessEnvironment session = ScriptedExtension::X11Session();
  session.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("kafran-wl-absent"));
  session.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
  session.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("weston"));
  ScriptedExtension extension(ScriptedExtension::FirefoxArguments(), session);
  extension.SendWindows({WindowReport(
      5, 0, 0, 692, 532, {TabReport(50, 5, QStringLiteral("https://a.example/"), true)})});
  ASSERT_TRUE(WaitUntil([&] {
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(extension.WindowName(1));
  }));

  std::vector<std::string> komunikaty;
  Application->SetTitle("Kafran");
  Application->SetMessageBoxSeam([&](const TApplication::MessageBoxCall& pytanie) {
    komunikaty.push_back(pytanie.Text);
    return IDOK;
  });
  Application->CreateForm(&fGlowny);
  Application->DispatchEvent([] { fGlowny->bOdswListeZnalezionychClick(); });

  ASSERT_EQ(komunikaty.size(), 1U);
  EXPECT_NE(komunikaty.front().find("Ten pulpit (weston, Wayland) nie pozwala programom "
                                    "ustawiać okien innych programów"),
            std::string::npos)
      << komunikaty.front();
  EXPECT_NE(komunikaty.front().find("zaloguj się do sesji GNOME, KDE Plasma, sway albo X11"),
            std::string::npos)
      << komunikaty.front();
  EXPECT_EQ(fGlowny->lvZnalezione->Items().Count(), 0);
  EXPECT_EQ(ReadBytes(plik), kZapisanyZestaw);

  delete fGlowny;
  fGlowny = nullptr;
  TfGlowny::UstawPlikKonfiguracji("");
}

}  // namespace

// Kafran's window on Qt's offscreen platform, and a session bus of the test's own, started
// before anything reads its address.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const PrivateBus bus;
  Application->Initialize();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
