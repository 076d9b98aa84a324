#pragma once

namespace standin {

// Sent by a far end the moment it keeps a new connection, so that an open learns at once that the
// port is not busy. It is the link's, not the microphone's: the stand-in never passes it on.
constexpr char kLinkAccepted = 0x06;

} // namespace standin
