#include "platform/qt/key_state.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>

namespace vexlor::platform {

namespace {

bool g_escape_down = false;

class EscapeKeyTracker final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                g_escape_down = true;
            }
            break;
        case QEvent::KeyRelease: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // A held key repeats as release and press pairs; only the last release is real.
            if (key->key() == Qt::Key_Escape && !key->isAutoRepeat()) {
                g_escape_down = false;
            }
            break;
        }
        case QEvent::ApplicationDeactivate:
            // The release may go to another program, so the key is not known to be down any
            // more; leaving it set would let the next letter typed here close a window.
            g_escape_down = false;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void track_escape_key(QCoreApplication& app)
{
    // Once per application: a second filter would only repeat the first one's work.
    static QPointer<QCoreApplication> tracked;
    if (tracked != &app) {
        app.installEventFilter(new EscapeKeyTracker(&app));
        tracked = &app;
    }
}

bool escape_key_down() { return g_escape_down; }

} // namespace vexlor::platform
