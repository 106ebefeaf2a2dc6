#pragma once

// While the program waits for something it cannot hurry (another program's save), it shows the busy
// cursor and takes no clicks or keys, but goes on painting and handling everything else.

#include <QObject>

namespace vexa {

class BusyWait : public QObject {
public:
    BusyWait();
    ~BusyWait() override;
    BusyWait(const BusyWait&) = delete;
    BusyWait& operator=(const BusyWait&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace vexa
