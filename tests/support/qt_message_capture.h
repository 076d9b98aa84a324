#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <utility>

namespace testing_support {

// Every message on Qt's message output while it lives, with its type; the messages still go on
// to the handler that was there before.
class QtMessageCapture {
public:
    QtMessageCapture() : previous_(qInstallMessageHandler(&QtMessageCapture::handle)) { active() = this; }
    ~QtMessageCapture() {
        qInstallMessageHandler(previous_);
        active() = nullptr;
    }
    QtMessageCapture(const QtMessageCapture &) = delete;
    QtMessageCapture &operator=(const QtMessageCapture &) = delete;

    QList<std::pair<QtMsgType, QString>> messages;

private:
    // The handler is a plain function, so it reaches the live capture through this.
    static QtMessageCapture *&active() {
        static QtMessageCapture *capture = nullptr;
        return capture;
    }

    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message) {
        QtMessageCapture *capture = active();
        if (capture == nullptr) {
            return;
        }
        capture->messages.append({type, message});
        if (capture->previous_ != nullptr) {
            capture->previous_(type, context, message);
        }
    }

    QtMessageHandler previous_;
};

} // namespace testing_support
