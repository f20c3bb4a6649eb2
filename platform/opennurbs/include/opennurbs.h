#pragma once
// Our own implementation of the openNURBS interface the system calls.
#include "kyguid.h"
