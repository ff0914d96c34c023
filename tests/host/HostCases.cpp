#include "HostCases.h"

namespace {

using Kind = HostCall::Kind;
using Outcome = HostStep::Outcome;

// Leaves the call at its default Kind::None, so the step only delivers the event. Pending means no
// ending is checked here; the effect shows in a later step, usually an Address.
HostStep Event(std::string event) {
  HostStep step;
  step.event = std::move(event);
  step.outcome = Outcome::Pending;
  return step;
}

// Fills HostStep by position, with the leading {} as its empty event. The order must follow the
// fields' declaration: result and refusal are both strings, so swapping those two in the struct
// would still compile and turn answers into refusals.
HostStep Call(HostCall call, std::string command, std::string result, std::string refusal,
              Outcome outcome, std::string expected = {}) {
  return {{},      std::move(call),    std::move(command), std::move(result), std::move(refusal),
          outcome, std::move(expected)};
}

// A read the host answers from what it holds, without the extension.
HostStep Address(int window, std::string expected) {
  // The empty command is part of the check: the step expects the address with no command sent to
  // the extension.
  return Call({Kind::Get, window, "LocationURL", 0}, {}, {}, {}, Outcome::Value,
              std::move(expected));
}

// A barrier for the check after it that something did not happen: the host takes the
// browser's messages in order, so once an event sent later shows (the second window's tab
// at a new address), every earlier one has been taken. The event, then the read that waits
// for MarkerAddress on the second window.
std::string MarkerAddress(int serial) {
  return "https://marker.example/" + std::to_string(serial);
}

HostStep MarkerEvent(int serial) {
  return Event(R"({"event":"tabUpdated","tab":{"id":90,"windowId":9,"active":true,"url":")" +
               MarkerAddress(serial) + R"("}})");
}

// Equals window 4's bounds in kHostCaseListing. The writes case also gives it as the answer to
// later setBounds commands, although its top is 20 after 30 was asked for. The next command must
// still carry top 30, which shows that rectangles build on what was asked, not on what the browser
// reported.
constexpr char kFrame4[] = R"({"id":4,"left":10,"top":20,"width":640,"height":480})";

}  // namespace

const char* const kHostCaseListing = R"({"event":"windows","windows":[
  {"id":9,"left":500,"top":40,"width":700,"height":600,
   "tabs":[{"id":90,"windowId":9,"url":"https://b.example/","active":true}]},
  {"id":4,"left":10,"top":20,"width":640,"height":480,
   "tabs":[{"id":40,"windowId":4,"url":"https://a.example/","active":true},
           {"id":41,"windowId":4,"url":"https://c.example/","active":false}]}]})";

const std::vector<HostCase>& HostCases() {
  static const std::vector<HostCase> cases = {
      {"the address is the active tab's, wherever tabs are dragged",
       {
           Address(1, "https://a.example/"),
           Address(2, "https://b.example/"),
           Event(R"({"event":"tabActivated","tabId":41,"windowId":4})"),
           Address(1, "https://c.example/"),
           // A page loading in the background changes nothing on screen: once an event sent
           // after it shows, the host has taken it.
           Event(
               R"({"event":"tabUpdated","tab":{"id":40,"windowId":4,"url":"https://d.example/"}})"),
           MarkerEvent(1),
           Address(2, MarkerAddress(1)),
           Address(1, "https://c.example/"),
           Event(R"({"event":"tabDetached","tabId":41,"windowId":4})"),
           Event(R"({"event":"tabActivated","tabId":40,"windowId":4})"),
           Event(R"({"event":"tabAttached","tabId":41,"windowId":9})"),
           Event(R"({"event":"tabActivated","tabId":41,"windowId":9})"),
           Address(1, "https://d.example/"),
           Address(2, "https://c.example/"),
           // A new-tab page reads as the blank page Kafran looks for.
           Event(
               R"({"event":"tabCreated","tab":{"id":91,"windowId":9,"url":"chrome://newtab/","active":true}})"),
           Address(2, "about:blank"),
       }},
      {"a side of the frame is read from the browser",
       {
           Call({Kind::Get, 1, "Left", 0}, R"({"command":"getWindow","windowId":4})",
                R"({"id":4,"left":-30,"top":25,"width":650,"height":490})", {}, Outcome::Value,
                "-30"),
       }},
      {"the four edges go to the browser as one rectangle, and a refusal is the error of the "
       "write that completes it or of the next call",
       {
           // The first write starts from where the frame stands.
           Call({Kind::Set, 1, "Left", 5000}, R"({"command":"getWindow","windowId":4})", kFrame4,
                {}, Outcome::Done),
           Call({Kind::Set, 1, "Top", 20}, {}, {}, {}, Outcome::Done),
           Call({Kind::Set, 1, "Width", 640}, {}, {}, {}, Outcome::Done),
           Call(
               {Kind::Set, 1, "Height", 480},
               R"({"command":"setBounds","bounds":{"left":5000,"top":20,"width":640,"height":480}})",
               {}, "Invalid value for bounds. Bounds must be at least 50% within visible screen.",
               Outcome::Refused,
               "Chromium nie ustawił okna: Chromium nie przyjmuje takiego położenia ani rozmiaru "
               "okna."),
           // What the browser refused is not asked for again: the next write reads the frame.
           // One edge alone goes a moment later, with no call waiting, and the next call on
           // the window carries its refusal.
           Call({Kind::Set, 1, "Top", 9000}, R"({"command":"getWindow","windowId":4})", kFrame4, {},
                Outcome::Done),
           Call(
               {},
               R"({"command":"setBounds","bounds":{"left":10,"top":9000,"width":640,"height":480}})",
               {}, "Invalid value for bounds. Bounds must be at least 50% within visible screen.",
               Outcome::Pending),
           Call({Kind::Get, 1, "LocationURL", 0}, {}, {}, {}, Outcome::Refused,
                "Chromium nie ustawił okna: Chromium nie przyjmuje"),
           Address(1, "https://a.example/"),
           // Firefox keeps the window on the screen without a word, and answers with the
           // window at the place it chose: the write that completes the rectangle says so,
           // and a read tells where the browser holds it. A size a few pixels off is the
           // window manager's, and no error.
           Call({Kind::Set, 1, "Left", -50}, R"({"command":"getWindow","windowId":4})", kFrame4, {},
                Outcome::Done),
           Call({Kind::Set, 1, "Top", 30}, {}, {}, {}, Outcome::Done),
           Call({Kind::Set, 1, "Width", 700}, {}, {}, {}, Outcome::Done),
           Call(
               {Kind::Set, 1, "Height", 500},
               R"({"command":"setBounds","bounds":{"left":-50,"top":30,"width":700,"height":500}})",
               R"({"id":4,"left":0,"top":30,"width":700,"height":500})", {}, Outcome::Refused,
               "Chromium nie ustawił okna: ustawia okno tylko tak, by całe było na ekranie."),
           Call({Kind::Get, 1, "Left", 0}, R"({"command":"getWindow","windowId":4})",
                R"({"id":4,"left":0,"top":30,"width":700,"height":500})", {}, Outcome::Value, "0"),
           Call({Kind::Set, 1, "Left", 40}, {}, {}, {}, Outcome::Done),
           Call({Kind::Set, 1, "Top", 30}, {}, {}, {}, Outcome::Done),
           Call({Kind::Set, 1, "Width", 700}, {}, {}, {}, Outcome::Done),
           Call({Kind::Set, 1, "Height", 500},
                R"({"command":"setBounds","bounds":{"left":40,"top":30,"width":700,"height":500}})",
                R"({"id":4,"left":40,"top":30,"width":702,"height":506})", {}, Outcome::Done),
           // A window the browser opened a moment ago may not have moved yet: the extension
           // says it is settling, and watches it.
           Call({Kind::Set, 1, "Left", 300}, {}, {}, {}, Outcome::Done),
           Call({Kind::Set, 1, "Top", 200}, {}, {}, {}, Outcome::Done),
           Call({Kind::Set, 1, "Width", 640}, {}, {}, {}, Outcome::Done),
           Call(
               {Kind::Set, 1, "Height", 480},
               R"({"command":"setBounds","bounds":{"left":300,"top":200,"width":640,"height":480}})",
               R"({"id":4,"left":0,"top":0,"width":1280,"height":1024,"settling":true})", {},
               Outcome::Done),
       }},
      {"Navigate2 sends the active tab, and the browser's refusal comes back in Polish",
       {
           Call({Kind::Navigate, 1, "https://refused.example/", 0},
                R"({"command":"navigate","tabId":40,"url":"https://refused.example/"})", {},
                "Illegal URL: " + std::string(300, 'x'), Outcome::Refused,
                "Chromium nie otworzył adresu https://refused.example/: Illegal URL: xxx"),
           // An address no window may show never reaches the browser.
           Call({Kind::Navigate, 1, "file:///etc/hostname", 0}, {}, {}, {}, Outcome::AddressRefused,
                "Adres „file:///etc/hostname”"),
           Address(1, "https://a.example/"),
           Call({Kind::Navigate, 1, "https://f.example/", 0},
                R"({"command":"navigate","tabId":40,"url":"https://f.example/"})",
                R"({"id":40,"windowId":4,"url":"about:blank","active":true})", {}, Outcome::Done),
           // The new page reads at once, and the blank one the tab leaves does not come back.
           Address(1, "https://f.example/"),
           Event(
               R"({"event":"tabUpdated","tab":{"id":40,"windowId":4,"url":"about:blank","active":true}})"),
           MarkerEvent(2),
           Address(2, MarkerAddress(2)),
           Address(1, "https://f.example/"),
           Event(
               R"({"event":"tabUpdated","tab":{"id":40,"windowId":4,"url":"https://f.example/start","active":true}})"),
           Address(1, "https://f.example/start"),
       }},
      {"bars the browser cannot change give an honest error",
       {
           Call({Kind::Set, 1, "AddressBar", 0}, {}, {}, {}, Outcome::NotSupported,
                "Chromium nie pozwala ukryć ani pokazać pasków jednego okna."),
           Call({Kind::Set, 1, "StatusBar", 0}, {}, {}, {}, Outcome::Done),
           Call({Kind::Set, 1, "ToolBar", 0}, {}, {}, {}, Outcome::NotSupported,
                "Chromium nie pozwala ukryć ani pokazać pasków jednego okna."),
           Call({Kind::Set, 1, "ToolBar", 1}, {}, {}, {}, Outcome::Done),
       }},
      {"a browser that does not answer gives an error before Kafran's deadline",
       {
           Call({Kind::Get, 2, "Height", 0}, R"({"command":"getWindow","windowId":9})", {}, {},
                Outcome::TimedOut, "Chromium nie odpowiedział w czasie."),
       }},
      {"a window the browser no longer knows is gone, and the other stays",
       {
           Call({Kind::Get, 1, "Top", 0}, R"({"command":"getWindow","windowId":4})", {},
                "No window with id: 4.", Outcome::Gone),
           Call({Kind::Get, 1, "LocationURL", 0}, {}, {}, {}, Outcome::Gone),
           Address(2, "https://b.example/"),
       }},
      {"the close message closes the window",
       {
           Call({Kind::Close, 2, {}, 0}, R"({"command":"closeWindow","windowId":9})", "null", {},
                Outcome::Done),
           Event(R"({"event":"windowRemoved","windowId":9})"),
           Address(1, "https://a.example/"),
       }},
  };
  return cases;
}

namespace {

// One-sided comparison: members that only the actual command has are ignored. An expected
// setBounds without windowId therefore accepts a command for either window, and the id each
// command carries for its reply never needs listing.
bool Contains(const Json& expected, const Json& actual) {
  // Numbers, strings and arrays must be equal as a whole. An object inside an array gets no
  // leniency about extra members, since the recursion goes through object members only.
  if (!expected.IsObject()) {
    return expected == actual;
  }
  for (const auto& [key, value] : expected.Members()) {
    // Has comes first so that an absent member counts as a mismatch whatever indexing would yield
    // for it.
    if (!actual.Has(key) || !Contains(value, actual[key])) {
      return false;
    }
  }
  // An expected object without members ends up here at once and matches.
  return true;
}

}  // namespace

// Expected text that does not parse gives false, so a typing slip in the table shows up as a
// mismatch and not as a pass.
bool CommandMatches(const std::string& expected, const Json& command) {
  const std::optional<Json> members = Json::Parse(expected);
  return members && Contains(*members, command);
}
