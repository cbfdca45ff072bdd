#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
class THotKeyGrabber;

// One combination taken for the program.
struct TSingleHotKey {
    quint32 id = 0;
    int keyCode = 0;
    std::function<void()> callback;
};

// The combinations the program has taken for its main window, and what
// runs when one is pressed anywhere on the desktop. The program takes at
// most one: the hot key of the options, which brings its window forward.
class THotKeys final : public QObject {
    Q_OBJECT

public:
    static inline const QString kNoWindowError = QStringLiteral("HotKeys Application not assigned!");
    static inline const QString kAssignedError = QStringLiteral("HotKey already assigned!");
    static inline const QString kRefusedError = QStringLiteral("Can not set HotKey!");

    explicit THotKeys(THotKeyGrabber& grabber, QObject* parent = nullptr);
    // Gives back every combination it still holds.
    ~THotKeys() override;

    // Whether global hot keys work on this desktop at all.
    bool Available() const;

    void SetWindowHandle(QWidget* window);
    void UnregisterAll();
    // Takes the combination and appends it. Raises TError with
    // kNoWindowError before SetWindowHandle, kAssignedError for a key
    // code already taken, kRefusedError when the desktop refuses it.
    void AddHotKey(int keyCode, int modifiers, std::function<void()> callback);
    int IndexOfKey(int keyCode) const;
    int Count() const { return int(hotKeys_.size()); }
    // The desktop's modifier mask of a modifier set: Shift 4, Ctrl 2,
    // Alt 1.
    static int ShiftToModifiers(int modifiers);
    // Runs the callback of the first combination with this key code.
    void HotKeyPressed(int keyCode);
    // What the desktop made of the combination, where it answers later
    // (see THotKeyGrabber::Description); empty otherwise.
    QString Description() const;

signals:
    void descriptionChanged();

private:
    THotKeyGrabber& grabber_;
    QWidget* window_ = nullptr;
    std::vector<std::unique_ptr<TSingleHotKey>> hotKeys_;
};
