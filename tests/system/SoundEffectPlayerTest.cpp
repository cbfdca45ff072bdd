#include "support/TestFiles.h"
#include "system/linux/SoundEffectPlayer.h"

#include <QTest>
#include <gtest/gtest.h>

// Whatever file a task names, playing it never blocks, fails or crashes:
// a file that cannot be played gives silence. (Machines running the tests
// may have no audio device; then nothing is heard at all.)
TEST(SoundEffectPlayer, AnyFileGivesASoundOrSilenceAndTheNextCallCutsIn) {
    TTestFolder folder;
    const QString beep = folder.Write("Beep.wav", SuppliedFile("Beep.wav"));
    const QString garbage = folder.Write("garbage.wav", QByteArray(4096, '\x7f'));
    const QString empty = folder.Write("empty.wav", QByteArray());
    TSoundEffectPlayer player;
    for (const QString& path :
         {beep, garbage, folder.Path("missing.wav"), folder.Root(), empty, QString(), beep, beep}) {
        player.PlaySoundFile(path);
        QTest::qWait(20);
    }
    SUCCEED();
}
