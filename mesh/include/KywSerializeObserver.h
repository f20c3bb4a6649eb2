#pragma once

namespace Ky {

// Told, while a document loads, how far the file has been read; asked whether to stop.
class KywSerializeObserver {
    friend class KymArchive;

protected:
    virtual bool OnIsExistStopRequest() = 0;
    virtual void OnProgress(unsigned long long position, unsigned long long length) = 0;
};

}  // namespace Ky
