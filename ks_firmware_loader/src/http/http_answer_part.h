#pragma once

namespace ks {

// How much of an answer a request waits for.
enum class HttpAnswerPart {
    // The status, the headers and the whole body, its framing checked.
    whole,
    // The status and the headers: the answer is decided there, and the body is neither awaited
    // nor checked.
    head,
};

} // namespace ks
