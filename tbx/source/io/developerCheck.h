// The io layer's developer check: on the developer's machine, using the
// first-generation io layer while the fs2 file system is initialised is
// reported. It runs at every io entry point (each file open among them), so
// the environment is asked only while fs2 is initialised: for everybody else
// the check costs one flag read. The log and the dialog show the check as
// written.
#pragma once

#include "tbx/core/assert.h"
#include "tbx/fs2/fileSystem.h"
#include "tbx/io/fs.h"

#define TBX_ASSERT_IO_DEVELOPER_CHECK()                                                        \
  TBX_ASSERT_IMPL_(2, !(::tbx::fs2::IsInit() && ::tbx::IsTbxDevelopper()),                     \
                   "!(IsTbxDevelopper() && fs2::IsInit())", "!(IsTbxDevelopper() && fs2::IsInit())")
