// kafran-host.exe under Wine against a scripted extension on its pipes: the table of
// cases both hosts share, through the Running Object Table, as kafran.exe calls them
// from another process.
#include <gtest/gtest.h>
#include <objbase.h>
#include <oleauto.h>

#include <future>
#include <map>
#include <memory>
#include <string>

#include "HostCases.h"
#include "PipeExtension.h"

namespace {

// How a call ended, as the caller sees it.
struct CallResult {
  // A result that was never filled in matches none of the outcomes the tests expect.
  HRESULT code = E_UNEXPECTED;
  // The error's description in UTF-8, left empty when the call succeeded or brought no text.
  std::string text;
  // What a property read gave, numbers in decimal. Only CallDirectly fills it.
  std::string value;
};

// Converts UTF-16 to UTF-8 in two passes: the first only measures, the second fills a string of
// that size. The length is explicit, so no terminator is counted. A null BSTR, whose SysStringLen
// is 0, comes out as an empty string, because a length of 0 makes both conversions return 0.
std::string Narrow(const wchar_t* text, UINT length) {
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), narrow.data(), size, nullptr,
                      nullptr);
  return narrow;
}

// The call as kafran.exe makes it, through the interface's own methods.
CallResult CallDirectly(IWebBrowser2* window, const HostCall& call) {
  CallResult result;
  LONG number = 0;
  const std::string& member = call.member;
  if (call.kind == HostCall::Kind::Get && member == "LocationURL") {
    BSTR url = nullptr;
    result.code = window->get_LocationURL(&url);
    result.value = Narrow(url, SysStringLen(url));
    SysFreeString(url);
  } else if (call.kind == HostCall::Kind::Get) {
    // Any name other than the first three reads Height, so a new property in the shared cases
    // needs a branch here.
    result.code = member == "Left"    ? window->get_Left(&number)
                  : member == "Top"   ? window->get_Top(&number)
                  : member == "Width" ? window->get_Width(&number)
                                      : window->get_Height(&number);
    result.value = std::to_string(number);
  } else if (call.kind == HostCall::Kind::Set) {
    // COM's true is -1, not 1, so a value of 1 has to be translated for the setters that take a
    // VARIANT_BOOL.
    const VARIANT_BOOL shown = call.value != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    // The last branch takes every remaining name as ToolBar, whose setter takes a plain int and so
    // gets the value unconverted.
    result.code = member == "Left"         ? window->put_Left(call.value)
                  : member == "Top"        ? window->put_Top(call.value)
                  : member == "Width"      ? window->put_Width(call.value)
                  : member == "Height"     ? window->put_Height(call.value)
                  : member == "AddressBar" ? window->put_AddressBar(shown)
                  : member == "StatusBar"  ? window->put_StatusBar(shown)
                                           : window->put_ToolBar(call.value);
  } else {
    // For a navigation the member field holds the address. Widening it character by character is
    // right for ASCII only.
    const std::wstring address(member.begin(), member.end());
    VARIANT url;
    VariantInit(&url);
    V_VT(&url) = VT_BSTR;
    V_BSTR(&url) = SysAllocString(address.c_str());
    // Navigate2 takes its optional arguments as pointers to variants; an empty one stands for an
    // argument not given.
    VARIANT empty;
    VariantInit(&empty);
    result.code = window->Navigate2(&url, &empty, &empty, &empty, &empty);
    VariantClear(&url);
  }
  IErrorInfo* error = nullptr;
  // The error object belongs to the calling thread and GetErrorInfo clears it, so it is read here,
  // right after the failed call and on the same thread.
  if (FAILED(result.code) && GetErrorInfo(0, &error) == S_OK) {
    BSTR description = nullptr;
    error->GetDescription(&description);
    result.text = Narrow(description, SysStringLen(description));
    SysFreeString(description);
    error->Release();
  }
  return result;
}

// The call through IDispatch::Invoke, whose exception carries the error's text back from
// the host's process in Wine too (Wine's marshalling drops IErrorInfo on a direct call).
CallResult CallThroughDispatch(IWebBrowser2* window, const HostCall& call) {
  const bool navigate = call.kind == HostCall::Kind::Navigate;
  std::wstring name =
      navigate ? L"Navigate2" : std::wstring(call.member.begin(), call.member.end());
  // GetIDsOfNames takes pointers to non-const text, hence the name's own writable buffer.
  LPOLESTR names[] = {name.data()};
  DISPID member = 0;
  CallResult result;
  result.code = window->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &member);
  // A name the object does not know ends the call here, with a code but no text.
  if (FAILED(result.code)) {
    return result;
  }
  VARIANT argument;
  VariantInit(&argument);
  if (navigate) {
    const std::wstring address(call.member.begin(), call.member.end());
    V_VT(&argument) = VT_BSTR;
    V_BSTR(&argument) = SysAllocString(address.c_str());
  } else {
    V_VT(&argument) = VT_I4;
    V_I4(&argument) = call.value;
  }
  DISPID put = DISPID_PROPERTYPUT;
  // These are the settings for a read: with an argument count of 0, the variant prepared above is
  // never looked at.
  DISPPARAMS parameters{&argument, nullptr, 0, 0};
  WORD flags = DISPATCH_PROPERTYGET;
  if (call.kind == HostCall::Kind::Set) {
    // A property put must label its new value with DISPID_PROPERTYPUT. Setting Left to 100, for
    // instance, passes one VT_I4 argument of 100 and that one label.
    parameters = {&argument, &put, 1, 1};
    flags = DISPATCH_PROPERTYPUT;
  } else if (navigate) {
    parameters = {&argument, nullptr, 1, 0};
    flags = DISPATCH_METHOD;
  }
  VARIANT value;
  VariantInit(&value);
  EXCEPINFO exception{};
  result.code = window->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters, &value,
                               &exception, nullptr);
  // DISP_E_EXCEPTION only says that the details are in the exception record. The code the member
  // itself failed with is in scode, and that is what the tests compare.
  if (result.code == DISP_E_EXCEPTION) {
    result.code = exception.scode;
    result.text = Narrow(exception.bstrDescription, SysStringLen(exception.bstrDescription));
  }
  // The caller owns the exception's strings. The record started zeroed and SysFreeString accepts
  // null, so this also holds when there was no exception.
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrHelpFile);
  VariantClear(&argument);
  VariantClear(&value);
  return result;
}

// Makes the call on a thread of its own, since it waits for the extension's answer, which
// the test gives meanwhile. A call that is to fail goes through IDispatch, to read its
// text.
std::future<CallResult> Start(IWebBrowser2* window, const HostCall& call, bool toFail) {
  // The call is captured by copy, but the window is a bare pointer: whoever starts the call must
  // keep its reference until the future is ready.
  return std::async(std::launch::async, [window, call, toFail] {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    CallResult result = toFail ? CallThroughDispatch(window, call) : CallDirectly(window, call);
    CoUninitialize();
    return result;
  });
}

// Starts the table once for the whole suite, before COM is initialised, and fails each test at its
// start if the table never answered.
class HostExeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tableAnswers_ = PipeExtension::StartTable();
    // The multithreaded apartment is shared with the threads Start makes, so a proxy fetched here
    // can be used there without marshalling.
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  }
  static void TearDownTestSuite() { CoUninitialize(); }
  void SetUp() override { ASSERT_TRUE(tableAnswers_) << "the Running Object Table never answered"; }

  static inline bool tableAnswers_ = false;
};

// Runs each shared case against a host process of its own. A step goes in a fixed order: send the
// event, make the call, answer the command the host sends, then check how the call ended.
TEST_F(HostExeTest, TheSharedCasesThroughTheRunningObjectTable) {
  using Kind = HostCall::Kind;
  using Outcome = HostStep::Outcome;
  for (const HostCase& hostCase : HostCases()) {
    SCOPED_TRACE(hostCase.name);
    PipeExtension extension;
    extension.Send(kHostCaseListing);
    // Kafran's own proxies: held across the steps, as a listing holds them.
    std::map<int, IWebBrowser2*> windows;
    // The first use of a serial waits for the window to be listed. Later uses return the same
    // proxy even after the window has closed, which is how a step can call a window that is gone.
    const auto window = [&](int serial) {
      IWebBrowser2*& held = windows[serial];
      if (held == nullptr) {
        held = extension.Window(serial);
      }
      return held;
    };
    ASSERT_NE(window(1), nullptr);
    ASSERT_NE(window(2), nullptr);
    // Lives across steps: a call left pending by one step is collected by a later step that makes
    // no call itself.
    std::future<CallResult> pending;
    for (const HostStep& step : hostCase.steps) {
      SCOPED_TRACE(step.event + step.call.member + step.command);
      if (!step.event.empty()) {
        extension.Send(step.event);
      }
      IWebBrowser2* browser = window(step.call.window);
      // Events travel by pipe and calls by COM, so nothing orders one against the other. Only
      // reads that send no command are repeated, as a command would need an answer each time. If
      // the value never comes, the checked read below reports the difference.
      if (step.call.kind == Kind::Get && step.outcome == Outcome::Value && step.command.empty()) {
        // Read again until the events before it have reached the host.
        for (int tries = 0;
             tries < 3000 && Start(browser, step.call, false).get().value != step.expected;
             ++tries) {
        }
      }
      if (step.call.kind == Kind::Close) {
        // Closing is a posted message, not a COM call, so the test does not wait and can go on to
        // answer the host. SC_CLOSE is 0xF060 and is sent as 0xF063; it is recognised only if the
        // low four bits are masked off.
        SHANDLE_PTR handle = 0;
        ASSERT_EQ(browser->get_HWND(&handle), S_OK);
        // The four low bits belong to the system.
        ASSERT_TRUE(PostMessageA(reinterpret_cast<HWND>(handle), WM_SYSCOMMAND, SC_CLOSE | 3, 0));
      } else if (step.call.kind != Kind::None) {
        // A call left pending goes directly, as its own step does not say how it will end.
        const bool toFail = step.outcome != Outcome::Value && step.outcome != Outcome::Done &&
                            step.outcome != Outcome::Pending;
        pending = Start(browser, step.call, toFail);
      }
      if (!step.command.empty()) {
        const Json command = extension.NextCommand();
        EXPECT_TRUE(CommandMatches(step.command, command)) << command.Text();
        // A command with neither a result nor a refusal gets no reply, so the call behind it stays
        // waiting.
        if (!step.result.empty()) {
          extension.Answer(command, *Json::Parse(step.result));
        } else if (!step.refusal.empty()) {
          extension.Refuse(command, step.refusal);
        }
      }
      // Collecting a result makes the future invalid, so a step with no call running has nothing
      // to check.
      if (step.outcome == Outcome::Pending || !pending.valid()) {
        continue;
      }
      // Blocks until the call returns, so any reply it depends on must have been sent above.
      const CallResult result = pending.get();
      switch (step.outcome) {
        case Outcome::Value:
          EXPECT_EQ(result.code, S_OK) << result.text;
          EXPECT_EQ(result.value, step.expected);
          break;
        case Outcome::Done:
          EXPECT_EQ(result.code, S_OK) << result.text;
          break;
        case Outcome::Refused:
          EXPECT_EQ(result.code, E_FAIL);
          // Searching backwards from position 0 can match only at the start, so this asks whether
          // the text begins with the expected words; whatever follows them is free.
          EXPECT_EQ(result.text.rfind(step.expected, 0), 0U) << result.text;
          break;
        case Outcome::AddressRefused:
          EXPECT_EQ(result.code, E_INVALIDARG);
          EXPECT_EQ(result.text.rfind(step.expected, 0), 0U) << result.text;
          break;
        case Outcome::TimedOut:
          EXPECT_EQ(result.code, HRESULT_FROM_WIN32(ERROR_TIMEOUT));
          EXPECT_EQ(result.text, step.expected);
          break;
        case Outcome::NotSupported:
          EXPECT_EQ(result.code, E_NOTIMPL);
          EXPECT_EQ(result.text, step.expected);
          break;
        case Outcome::Gone:
          EXPECT_EQ(result.code, HRESULT_FROM_WIN32(ERROR_INVALID_WINDOW_HANDLE));
          EXPECT_EQ(result.text, "Okna już nie ma.");
          // By the time the call fails, the window's entry must have left the table too.
          EXPECT_FALSE(PipeExtension::Listed(extension.WindowName(step.call.window)));
          break;
        case Outcome::Pending:
          break;
      }
    }
    // The proxies are released while this case's host still runs; the extension that ends it is
    // destroyed after this loop.
    for (const auto& [serial, held] : windows) {
      if (held != nullptr) {
        held->Release();
      }
    }
  }
}

TEST_F(HostExeTest, EntriesHoldWhenTheirWindowJoinedAndTheHostLeavesNothingWhenItEnds) {
  PipeExtension extension;
  extension.Send(kHostCaseListing);
  IWebBrowser2* held = extension.Window(2);
  ASSERT_NE(held, nullptr);
  // Each entry holds the time its window joined, in the order the browser made them.
  const std::uint64_t joined[] = {PipeExtension::ChangeTime(extension.WindowName(1)),
                                  PipeExtension::ChangeTime(extension.WindowName(2))};
  // ChangeTime gives 0 for an entry it cannot read, so this has to hold for the comparison after
  // it to mean anything. Equal times are allowed, as both windows come from one listing.
  EXPECT_NE(joined[0], 0U);
  EXPECT_LE(joined[0], joined[1]);
  EXPECT_EQ(extension.CloseAndWait(), 0);
  EXPECT_FALSE(PipeExtension::Listed(extension.WindowName(1)));
  EXPECT_FALSE(PipeExtension::Listed(extension.WindowName(2)));
  // A proxy Kafran still holds fails, and says so.
  LONG left = 0;
  EXPECT_TRUE(FAILED(held->get_Left(&left)));
  held->Release();
}

// Tries no arguments at all, then another extension in Chromium's form and another in Firefox's.
TEST_F(HostExeTest, OnlyTheKafranExtensionMayStartTheHost) {
  for (const wchar_t* stranger :
       {L"", L"chrome-extension://aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa/ --parent-window=0",
        L"C:\\kafran\\pl.kafran.host.json someone@example.org"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(stranger)));
    PipeExtension extension(stranger);
    // An accepted host ends with 0 once its input closes, so 2 shows that it turned the caller
    // down.
    EXPECT_EQ(extension.CloseAndWait(), 2);
  }
}

}  // namespace
