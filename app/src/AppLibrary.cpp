// The program's library needs one source of its own until its classes land.
namespace Merovant { extern const int kAppLibrary = 1; }
