#pragma once
// Event codes with which a socket event thread reports to the owner of its
// connections (see NetCallback in INetThread.h). Arguments that carry a
// pointer (the packet, the raw bytes) are pointer-sized.
namespace NetEvent {
enum : int {
    RawData = 0,        // a = address of the bytes just decrypted, b = their count (multiple of 16)
    Packet = 1,         // a = the NET_PACK*, valid only during the call; b = 0
    Closed = 2,         // peer closed the connection; a = b = 0
    Accepted = 3,       // a listening socket has a connection to accept; a = b = 0
    ThreadEvent = 4,    // a = the SockEvent code, b = its value
    BufferOverflow = 5, // a = 0, b = bytes that were buffered and dropped
    FragmentError = 6,  // a = count * 65536 + index, b = 1 bad length or repeated index, 2 bad index
    FrameError = 7,     // bad frame trailer: buffer and open fragment set dropped; a = 0, b = bytes dropped
    ReceiveFailed = 9,  // a = 0, b = what the read returned (0 closed, -1 error)
};
}
