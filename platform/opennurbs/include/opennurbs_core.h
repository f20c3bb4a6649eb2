#pragma once
#include "kyguid.h"
