#pragma once

#include <string>

namespace standin {

// The descriptor behind an open stand-in port: a connected Unix stream socket or a pseudo-terminal.
// Each function returns the library's result and records its error for the calling thread.

// Opens the link at path, or fails as an open of a busy or missing port does: when the far end
// refuses, or closes the connection within 100 ms without sending a byte. acceptPending tells
// whether the far end's kLinkAccepted is still to come and to be dropped from the received bytes.
int openLink(const std::string &path, int &fd, bool &acceptPending);
// Drops the far end's kLinkAccepted once it has arrived; clears acceptPending then.
void takeAccept(int fd, bool &acceptPending);
// The count of bytes waiting, or a failure once the far end has gone.
int bytesWaiting(int fd);
int readSome(int fd, void *buffer, std::size_t count);
int writeSome(int fd, const void *buffer, std::size_t count);

} // namespace standin
