// Print dialogs answered as a person answers them, for the window tests.
#pragma once

#include <QApplication>
#include <QPrintDialog>
#include <QTest>
#include <QTimer>

namespace qv::test {

// While it lives, answers each print dialog that opens with Return, as a
// person prints with what the dialog offers; one that stays open is closed
// after a while and counted.
class PrintDialogAnswer {
public:
    PrintDialogAnswer()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!d) {
                ticks_ = 0;
                return;
            }
            if (ticks_++ == 0) {
                ++answered;
                QWidget* at = QApplication::focusWidget();
                QTest::keyClick(at && at->window() == d ? at : d, Qt::Key_Return);
            } else if (ticks_ > 100) {
                ++stayedOpen;
                d->reject();
            }
        });
        timer_.start(20);
    }
    int answered = 0;
    int stayedOpen = 0;

private:
    QTimer timer_;
    int ticks_ = 0;
};

}  // namespace qv::test
