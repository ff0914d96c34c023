#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string_view>

// xcb hands out replies that the caller frees with free().
struct XcbFree {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, XcbFree>;

// The atom of this name, made when the server has none yet; XCB_NONE when the server
// cannot answer.
xcb_atom_t InternAtom(xcb_connection_t* connection, std::string_view name);

// The X connection Qt's window system uses, or none where Qt runs on another platform.
xcb_connection_t* QtXcbConnection();
