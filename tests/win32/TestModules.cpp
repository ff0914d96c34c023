/*
 * Checks that a module handle and the program's path lead to each other, and that a program linked
 * without resources reports none. A failure shows either as a null or zero result or as EOSError
 * from GetModuleFileName.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Errors.h"
#include "Exceptions.h"
#include "Modules.h"
#include "Resources.h"

namespace {

TEST(Modules, GivesThePathOfTheRunningProgram) {
  const std::filesystem::path path = GetModuleFileName(nullptr);
  EXPECT_TRUE(path.is_absolute()) << path;
  // The build knows where it put this program; the two may differ by symbolic links.
  EXPECT_TRUE(std::filesystem::equivalent(path, KAFRAN_TEST_PROGRAM)) << path;
  EXPECT_EQ(GetModuleFileName(GetModuleHandle(nullptr)), path.string());
}

TEST(Modules, FindsTheProgramByItsFileNameOrPath) {
  const HMODULE program = GetModuleHandle(nullptr);
  ASSERT_NE(program, nullptr);
  const std::string path = GetModuleFileName(nullptr);
  EXPECT_EQ(GetModuleHandle(path.c_str()), program);
  EXPECT_EQ(GetModuleHandle(std::filesystem::path(path).filename().c_str()), program);

  // Cleared first, so that a code left by an earlier call cannot pass for one set by the failed
  // lookup.
  SetLastError(0);
  EXPECT_EQ(GetModuleHandle("no-such-module.dll"), nullptr);
  EXPECT_NE(GetLastError(), 0u);
}

TEST(Modules, RejectsAHandleOfNoModule) {
  // The address of a local gives a non-null handle that belongs to no module.
  int notAModule = 0;
  EXPECT_THROW(GetModuleFileName(reinterpret_cast<HMODULE>(&notAModule)), EOSError);
}

// This program is linked without resources.
TEST(Modules, AProgramWithoutResourcesHasNone) {
  SetLastError(0);
  EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCEA(1), RT_VERSION), nullptr);
  EXPECT_NE(GetLastError(), 0u);
  // The same lookup with the module given by handle and both numbers as text, 16 being RT_VERSION.
  EXPECT_EQ(FindResourceA(GetModuleHandle(nullptr), "#1", "#16"), nullptr);
  EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
  EXPECT_EQ(SizeofResource(nullptr, nullptr), 0u);
}

}  // namespace
