#pragma once
// The C run-time's low-level file calls that the system uses, as <io.h> declares them on Windows.
#include <cstdio>

#include "kywin32/FileApi.h"

// The descriptor of an open stream; -1 for none.
int _fileno(FILE* stream);
// Sets the length of the open file, cutting it or growing it with zeros: 0, else the error number.
errno_t _chsize_s(int fd, long long size);
