#pragma once

#include <string>

// Why a system call failed, as a short Polish phrase a user can act on ("brak miejsca na
// dysku"), without a full stop; codes without a phrase of their own give their number.
// The Linux store and the Linux process calls both word their errors with it.
std::string PosixErrorText(int error);
