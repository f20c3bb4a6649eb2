#pragma once
// String resources of the rendering code.
#define IDS_KYV_OPENGL21_NOT_SUPPORTED 7038
