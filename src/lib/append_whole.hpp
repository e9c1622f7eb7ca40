#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <string_view>

namespace shell {

// The write(2) that append_whole goes through; tests give their own.
using WriteFunction = ssize_t (*)(int fd, const void* data, std::size_t size);

// Appends `bytes` to `fd`, opened with O_APPEND, in one write, whole or not
// at all: what a write that stopped short (a full disk) left is cut off
// again, so that the next append starts where this one would have. True
// when all of it was written.
bool append_whole(int fd, std::string_view bytes, WriteFunction write = ::write);

}  // namespace shell
