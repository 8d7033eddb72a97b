// One running copy per installation: the lock is exclusive per directory,
// other directories are free, and a killed holder leaves nothing behind.
#include "app/SingleInstanceLock.h"

#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using Result = SingleInstanceLock::Result;

TEST(SingleInstanceLock, ExclusivePerDirectoryAndFreedByItsHolder)
{
    testsupport::ScratchDir locks("locks");
    SingleInstanceLock first, second, other;
    ASSERT_EQ(first.Acquire("/opt/velmora", locks.Str()), Result::Acquired);
    EXPECT_EQ(second.Acquire("/opt/velmora", locks.Str()), Result::AlreadyRunning);
    EXPECT_FALSE(second.Held());
    EXPECT_EQ(other.Acquire("/opt/velmora2", locks.Str()), Result::Acquired);
    first.Release();
    EXPECT_EQ(second.Acquire("/opt/velmora", locks.Str()), Result::Acquired);
    EXPECT_EQ(SingleInstanceLock::LockFileName("/opt/a/b").rfind("velmora-AoptAaAb-", 0), 0u);
    // Paths the replacement alone would mix up stay apart.
    SingleInstanceLock slashes, letter;
    ASSERT_EQ(slashes.Acquire("/opt/a/b", locks.Str()), Result::Acquired);
    EXPECT_EQ(letter.Acquire("/opt/aAb", locks.Str()), Result::Acquired);
    // A directory with no place for the lock is a failure, not a second copy.
    SingleInstanceLock nowhere;
    EXPECT_EQ(nowhere.Acquire("/opt/velmora", locks.Str() + "/missing"), Result::Failed);
}

TEST(SingleInstanceLock, AKilledHolderNeverBlocksTheNextStart)
{
    testsupport::ScratchDir locks("locks");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SingleInstanceLock held;
        const char ok = held.Acquire("/opt/velmora", locks.Str()) == Result::Acquired ? 'y' : 'n';
        (void)!::write(ready[1], &ok, 1);
        for (;;)
            ::pause();
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    SingleInstanceLock lock;
    EXPECT_EQ(lock.Acquire("/opt/velmora", locks.Str()), Result::AlreadyRunning);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(lock.Acquire("/opt/velmora", locks.Str()), Result::Acquired);
    ::close(ready[0]);
    ::close(ready[1]);
}
