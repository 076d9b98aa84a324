#pragma once

namespace sim {

// How a simulated web server marks where an answer's body ends.
enum class BodyFraming {
    contentLength,
    // Transfer-Encoding: chunked, in small chunks, with a chunk extension and a trailer.
    chunked,
    // Neither length nor chunks: the body ends when the connection closes.
    toClose,
};

} // namespace sim
