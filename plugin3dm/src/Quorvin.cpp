#include "Quorvin.h"

// The reader of versions 5 to 7 is not here yet: every load fails and writes nothing.
extern "C" bool Load3dm(const wchar_t* /*path*/, void*** /*holder*/, size_t* /*size*/)
{
    return false;
}

extern "C" bool Free3dm(void** holder)
{
    if (holder) {
        delete[] static_cast<unsigned char*>(holder[0]);
        delete[] holder;
    }
    return true;
}
