#include "WindowCallCheck.h"

#include <oleauto.h>
#include <wrl/client.h>

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "CodePage.h"
#include "Errors.h"
#include "Exceptions.h"
#include "WindowFailure.h"

namespace {

// Text that comes from another process is cut to this many characters before anything is
// done with it: a broken host could send megabytes.
constexpr std::size_t kLongestOutsideText = 200;

// The object's own description of the failure, on one line and shortened, or nothing when
// it gives none for this interface. The thread's error object is taken either way, so that
// a later failure never shows this one's text.
std::u16string ObjectsOwnText(::IUnknown* object, REFIID interfaceId) {
  Microsoft::WRL::ComPtr<IErrorInfo> info;
  if (GetErrorInfo(0, info.GetAddressOf()) != S_OK || info == nullptr || object == nullptr) {
    return {};
  }
  Microsoft::WRL::ComPtr<ISupportErrorInfo> support;
  if (FAILED(object->QueryInterface(IID_ISupportErrorInfo,
                                    reinterpret_cast<void**>(support.GetAddressOf()))) ||
      support->InterfaceSupportsErrorInfo(interfaceId) != S_OK) {
    return {};
  }
  BSTR description = nullptr;
  if (FAILED(info->GetDescription(&description)) || description == nullptr) {
    return {};
  }
  std::u16string text(reinterpret_cast<const char16_t*>(description), SysStringLen(description));
  SysFreeString(description);
  const bool cut = text.size() > kLongestOutsideText;
  if (cut) {
    text.resize(kLongestOutsideText);
    if (!text.empty() && text.back() >= 0xD800 && text.back() < 0xDC00) {
      text.pop_back();
    }
  }
  for (char16_t& character : text) {
    if (character < u' ' || character == 0x7F) {
      character = u' ';
    }
  }
  while (!text.empty() && (text.back() == u' ' || (!cut && text.back() == u'.'))) {
    text.pop_back();
  }
  const std::size_t start = text.find_first_not_of(u' ');
  text.erase(0, start == std::u16string::npos ? text.size() : start);
  if (cut && !text.empty()) {
    text += u'…';
  }
  return text;
}

std::string Reason(HRESULT result, ::IUnknown* object, REFIID interfaceId) {
  if (IsWindowGone(result)) {
    return kWindowGone;
  }
  if (const std::u16string own = ObjectsOwnText(object, interfaceId); !own.empty()) {
    return WideToAnsi(own);
  }
  char code[11];
  std::snprintf(code, sizeof code, "0x%08X", static_cast<std::uint32_t>(result));
  return SysErrorMessage(static_cast<DWORD>(result)) + " (kod " + code + ")";
}

}  // namespace

bool IsWindowGone(HRESULT result) {
  switch (static_cast<std::uint32_t>(result)) {
    case static_cast<std::uint32_t>(RPC_E_DISCONNECTED):
    case static_cast<std::uint32_t>(RPC_E_SERVER_DIED):
    case static_cast<std::uint32_t>(RPC_E_SERVER_DIED_DNE):
    case static_cast<std::uint32_t>(CO_E_OBJNOTCONNECTED):
    case static_cast<std::uint32_t>(HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE)):
    case static_cast<std::uint32_t>(HRESULT_FROM_WIN32(RPC_S_CALL_FAILED)):
    case static_cast<std::uint32_t>(HRESULT_FROM_WIN32(RPC_S_CALL_FAILED_DNE)):
    case static_cast<std::uint32_t>(HRESULT_FROM_WIN32(ERROR_INVALID_WINDOW_HANDLE)):
      return true;
    default:
      return false;
  }
}

void CheckWindowCall(HRESULT result, const std::string& failure, ::IUnknown* object,
                     REFIID interfaceId) {
  if (SUCCEEDED(result)) {
    return;
  }
  throw EOleSysError(failure + ": " + Reason(result, object, interfaceId) + ".", result);
}
