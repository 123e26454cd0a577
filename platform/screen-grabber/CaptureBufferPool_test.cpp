#include "CaptureBufferPool.h"

#include <gtest/gtest.h>

using namespace zentrope::platform;

namespace {

const QSize screen4K(3840, 2160);
constexpr std::size_t bytes4K = std::size_t(3840) * 2160 * 4;

TEST(CaptureBufferPool, MemoryComesBackOnlyWhenTheLastCopyOfAnImageIsGone) {
    const auto pool = CaptureBufferPool::create();
    QImage image = pool->take(screen4K);
    ASSERT_EQ(image.size(), screen4K);
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    image.fill(Qt::red);
    const uchar* memory = image.constBits();
    QImage kept = image;
    image = QImage();
    EXPECT_EQ(pool->spareBytes(), 0u);

    // While a copy lives, the next capture gets memory of its own.
    QImage second = pool->take(screen4K);
    ASSERT_FALSE(second.isNull());
    EXPECT_NE(second.constBits(), memory);
    second.fill(Qt::blue);
    EXPECT_EQ(kept.pixel(3839, 2159), QColor(Qt::red).rgb());

    kept = QImage();
    EXPECT_EQ(pool->spareBytes(), bytes4K);
    const QImage third = pool->take(screen4K);
    EXPECT_EQ(third.constBits(), memory);
    EXPECT_EQ(pool->spareBytes(), 0u);
}

TEST(CaptureBufferPool, ASpareOfAnotherSizeIsNotHandedOut) {
    const auto pool = CaptureBufferPool::create();
    pool->take(screen4K); // dropped at once: its memory is the spare
    ASSERT_EQ(pool->spareBytes(), bytes4K);
    const struct {
        QSize size;
        bool reusesSpare;
    } cases[] = {{QSize(1920, 1080), false}, {QSize(3840, 2200), false}, {QSize(3840, 2100), true}};
    for (const auto& c : cases) {
        {
            const QImage image = pool->take(c.size);
            ASSERT_EQ(image.size(), c.size);
            EXPECT_EQ(pool->spareBytes() == 0, c.reusesSpare) << c.size.width() << " x " << c.size.height();
        }
        // Give the 4K spare back for the next case.
        pool->take(screen4K);
    }
    EXPECT_TRUE(pool->take(QSize()).isNull());
}

TEST(CaptureBufferPool, AnImageOutlivesItsPool) {
    auto pool = CaptureBufferPool::create();
    QImage image = pool->take(screen4K);
    image.fill(Qt::green);
    pool.reset();
    EXPECT_EQ(image.pixel(100, 100), QColor(Qt::green).rgb());
    image = QImage(); // its memory is unmapped now, with no pool to take it
}

} // namespace
