#pragma once
// What the caller of a body tessellation hears: progress per stored face, messages for the user, the
// finished body; and how it asks the tessellation to stop from another thread.
#include <boost/noncopyable.hpp>

#include <atomic>
#include <cstdint>
#include <exception>
#include <string>

namespace Ky {

class KymBody;
class KymFace;

class KyaTessellateObserver : private boost::noncopyable {
public:
    virtual ~KyaTessellateObserver() = default;
    // Once per finished body mesh; the answer is not used.
    virtual bool OnTessellated(double distTole, KymBody* body) = 0;
    // After each stored face: its position among all count faces. The answer is not used.
    virtual bool OnProgress(KymFace* face, int index, std::int64_t count) = 0;
    virtual void OnMessage(const std::wstring& text) { (void)text; }
    // A face left out of the body mesh: its position among all count faces and why (a KyaMeshFace::EStatus).
    virtual void OnFaceFailed(KymFace* face, int index, int status)
    {
        (void)face;
        (void)index;
        (void)status;
    }

    // Set by the caller (any thread) to end the tessellation with KymTessellationAbortException.
    std::atomic<bool> m_stopRequest{false};
};

// The user's text for a face left out of a body's mesh: the body's name, the face's index among the body's faces
// and the reason (a KyaMeshFace::EStatus), in the thread's UI language.
std::wstring DescribeFailedFace(const std::wstring& bodyName, int index, int status);

// Thrown when the tessellation sees the observer's stop request.
class KymTessellationAbortException : public std::exception {};

}  // namespace Ky
