#pragma once

#include <QRandomGenerator>
#include <QString>

namespace micsim {

// Unrelated lines that a microphone prints on its console now and then; none of them holds a
// phrase that a console reply is recognised by.
QString randomTraceLine(QRandomGenerator &random);

} // namespace micsim
