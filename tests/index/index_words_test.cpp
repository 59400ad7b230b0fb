// Byte reversal, the host byte-order probe, and the word readers and writer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <sstream>

#include "index_words.h"
#include "support/temp_dir.h"

namespace {

TEST(IndexWords, Swaps) {
	EXPECT_EQ(endianSwapU32(0x12345678u), 0x78563412u);
	EXPECT_EQ(endianSwapU32(0x01000000u), 1u);
	// As a 32-bit word -2 is 0xfffffffe; reversed it is 0xfeffffff, which read as signed is
	// -16777217.
	EXPECT_EQ(endianSwapI32(-2), -16777217);
	EXPECT_EQ(endianSwapU16(0x1234), 0x3412);
	EXPECT_EQ(endianSwapIndex((uint16_t)0x1234), 0x3412);
	EXPECT_EQ(endianSwapIndex(0x12345678u), 0x78563412u);
	uint32_t one = 1;
	EXPECT_EQ(currentlyBigEndian(), *(const uint8_t*)&one == 0);
	// Converting twice must restore the value for either wanted order: both passes swap or neither
	// does.
	for (bool big : {false, true}) EXPECT_EQ(endianizeU32(endianizeU32(0xdeadbeefu, big), big), 0xdeadbeefu);
}

TEST(IndexWords, WriterLandsInWantedOrder) {
	std::ostringstream be, le;
	writeU32(be, 1, true);
	writeU32(le, 1, false);
	// The length is given because the literal starts with a zero byte, where a plain C string
	// would end.
	EXPECT_EQ(be.str(), std::string("\0\0\0\x01", 4));
	EXPECT_EQ(le.str(), std::string("\x01\0\0\0", 4));
}

int fdWith(const std::string& bytes) { return test_support::descriptorWith(bytes); }

TEST(IndexWords, ReadersFromStreamAndDescriptor) {
	const std::string bytes("\0\0\0\x01\xfe\xff\xff\xff\x12\x34", 10);
	const bool big = currentlyBigEndian();
	std::istringstream in(bytes);
	// The last argument asks for a swap, so its value depends on the host: 00 00 00 01 is 1 in big
	// order, while fe ff ff ff is -2 in little order.
	EXPECT_EQ(readU32(in, !big), 1u);
	EXPECT_EQ(readI32(in, big), -2);
	int fd = fdWith(bytes);
	ASSERT_GE(fd, 0);
	// Without a swap the same four bytes give 0x01000000, 16777216, on a little-endian host.
	EXPECT_EQ(readU32(fd, false), big ? 1u : 16777216u);
	EXPECT_EQ(readIndex<uint32_t>(fd, big), 0xfffffffeu);
	EXPECT_EQ(readIndex<uint16_t>(fd, !big), 0x1234);
	close(fd);
}

TEST(IndexWords, ShortReadsAreErrors) {
	testing::internal::CaptureStderr();
	std::istringstream in(std::string("\x01\x02\x03", 3));
	EXPECT_THROW(readU32(in, false), int);
	int fd = fdWith(std::string("\x01\x02\x03", 3));
	EXPECT_THROW(readIndex<uint32_t>(fd, false), int);
	close(fd);
	fd = fdWith(std::string("\x01", 1));
	EXPECT_THROW(readIndex<uint16_t>(fd, false), int);
	close(fd);
	EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
}

TEST(IndexWords, ReadFullyLoopsToTheEnd) {
	std::string bytes(100000, 'x');
	int fd = fdWith(bytes);
	std::string got(200000, '\0');
	// Asking for more than the file holds is no error here: the count returned is what was there.
	EXPECT_EQ(readFully(fd, &got[0], got.size()), bytes.size());
	EXPECT_EQ(got.substr(0, bytes.size()), bytes);
	close(fd);
}

}  // namespace
