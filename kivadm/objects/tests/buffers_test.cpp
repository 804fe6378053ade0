// Object paths, name/value lists and instance buffers: pure functions over
// caller buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "objects/instance.h"
#include "objects/nvpair.h"
#include "objects/objpath.h"

namespace {

// A pointer-aligned buffer of exactly size bytes inside a larger guarded
// block, so writes past the caller's size show up in the guard.
class GuardedBuffer {
 public:
  // The division rounds down and one word is added, so at least 65 bytes follow the caller's part.
  // For size 100, 164 / 8 gives 20, plus one makes 21 words or 168 bytes, which leaves 68 guard
  // bytes. The caller's part starts with the same fill as the guard, so a buffer that was not
  // written to holds no magic number.
  explicit GuardedBuffer(size_t size) : size_(size), words_((size + kGuard) / 8 + 1, kFill) {}
  void* data() { return words_.data(); }
  size_t size() const { return size_; }
  bool guardIntact() const {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(words_.data());
    // The scan starts at the exact byte size_, which may lie inside a word, so a write just one
    // byte too far is seen even when the size is no multiple of 8.
    for (size_t i = size_; i < words_.size() * 8; ++i) {
      if (bytes[i] != 0xA5) return false;
    }
    return true;
  }

 private:
  static constexpr size_t kGuard = 64;
  static constexpr uint64_t kFill = 0xA5A5A5A5A5A5A5A5ull;
  size_t size_;
  std::vector<uint64_t> words_;
};

// Each row holds a text and what parsing must make of it. A text without a namespace gets
// root/cimv2, and a text is refused when it has no '.' after the class or has a space inside a key
// name. A space inside a value is kept.
TEST(ObjectPathTest, ParseCases) {
  const struct {
    const char* text;
    CIM_STATUS status;
    const char* host;
    const char* nameSpace;
    const char* className;
    // Keys are compared by position, so their order in the text counts. In "C.A=1=2" the two '='
    // signs give a key count of two: the first key is A with the rest, "1=2", as its value, and
    // the second stays empty in name and value.
    std::vector<std::pair<std::string, std::string>> keys;
  } cases[] = {
      {"OEM_ORVO_User.UserID=3", 0, "", "root/cimv2", "OEM_ORVO_User", {{"UserID", "3"}}},
      {"root/cimv2:OEM_ORVO_User.UserID=3", 0, "", "root/cimv2", "OEM_ORVO_User", {{"UserID", "3"}}},
      {"root/other:C.K=1", 0, "", "root/other", "C", {{"K", "1"}}},
      {"//host/root/cimv2:C.K=1", 0, "//host", "root/cimv2", "C", {{"K", "1"}}},
      {"ns:C.K=1", 0, "", "root/cimv2", "C", {{"K", "1"}}},  // a prefix without root is ignored
      {"C.A=1,B=two words", 0, "", "root/cimv2", "C", {{"A", "1"}, {"B", "two words"}}},
      {"C.A=,B=2", 0, "", "root/cimv2", "C", {{"A", ""}, {"B", "2"}}},
      {"C.A=1=2", 0, "", "root/cimv2", "C", {{"A", "1=2"}, {"", ""}}},  // more '=' than pairs
      {"C.root=1", 0, "", "root/cimv2", "C", {{"root", "1"}}},
      {"C.", 0, "", "root/cimv2", "C", {}},
      {"OEM_ORVO_System", CIM_STATUS_INVALID_PARAMETER, "", "", "", {}},
      {"root/cimv2:OEM_ORVO_System", CIM_STATUS_INVALID_PARAMETER, "", "", "", {}},
      {"C.Key Name=1", CIM_STATUS_INVALID_PARAMETER, "", "", "", {}},
      {"", CIM_STATUS_INVALID_PARAMETER, "", "", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A new buffer for each row keeps the magic number and keys of an earlier parse from making a
    // later row pass.
    GuardedBuffer buffer(256);
    ASSERT_EQ(ObjectPathInit(buffer.data(), 256, c.text), c.status);
    EXPECT_TRUE(buffer.guardIntact());
    const ObjectPath* path = static_cast<const ObjectPath*>(buffer.data());
    if (c.status != CIM_STATUS_SUCCESS) {
      // A refused text must leave no valid magic number behind, and a lookup in such a buffer must
      // give null instead of following the fill bytes as if they were keys.
      EXPECT_NE(path->magic, OBJECT_PATH_MAGIC);
      EXPECT_EQ(ObjectPathGetPropertyValue(path, "K"), nullptr);
      continue;
    }
    EXPECT_EQ(path->magic, OBJECT_PATH_MAGIC);
    EXPECT_STREQ(path->host, c.host);
    EXPECT_STREQ(path->nameSpace, c.nameSpace);
    EXPECT_STREQ(path->className, c.className);
    // This has to stop the test on a mismatch, because the loop below indexes path->keys by the
    // expected count and would otherwise read past the parsed keys.
    ASSERT_EQ(path->keyCount, c.keys.size());
    for (size_t i = 0; i < c.keys.size(); ++i) {
      EXPECT_EQ(path->keys[i].name, c.keys[i].first);
      EXPECT_EQ(path->keys[i].value, c.keys[i].second);
    }
  }
}

// Names match in full and with their case: "User" is a prefix of "UserID" and still finds nothing.
// A null path or a null name gives null, so callers can test one result for all of these.
TEST(ObjectPathTest, KeyLookupIsExact) {
  GuardedBuffer buffer(256);
  ASSERT_EQ(ObjectPathInit(buffer.data(), 256, "OEM_ORVO_User.UserID=3,Other=x"), CIM_STATUS_SUCCESS);
  const ObjectPath* path = static_cast<const ObjectPath*>(buffer.data());
  EXPECT_STREQ(ObjectPathGetPropertyValue(path, "UserID"), "3");
  EXPECT_STREQ(ObjectPathGetPropertyValue(path, "Other"), "x");
  EXPECT_EQ(ObjectPathGetPropertyValue(path, "userid"), nullptr);
  EXPECT_EQ(ObjectPathGetPropertyValue(path, "User"), nullptr);
  EXPECT_EQ(ObjectPathGetPropertyValue(nullptr, "UserID"), nullptr);
  EXPECT_EQ(ObjectPathGetPropertyValue(path, nullptr), nullptr);
}

TEST(ObjectPathTest, BufferSizes) {
  const char* text = "OEM_ORVO_User.UserID=3";
  // A buffer that holds just the header has no room for the texts, so it is too small, which is a
  // different answer from the invalid parameters below: null buffer, zero size, null text and a
  // misaligned start.
  GuardedBuffer header(OBJECT_PATH_HEADER_SIZE);
  EXPECT_EQ(ObjectPathInit(header.data(), OBJECT_PATH_HEADER_SIZE, text), CIM_STATUS_BUFFER_TOO_SMALL);
  EXPECT_TRUE(header.guardIntact());
  EXPECT_EQ(ObjectPathInit(nullptr, 64, text), CIM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(ObjectPathInit(header.data(), 0, text), CIM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(ObjectPathInit(header.data(), 64, nullptr), CIM_STATUS_INVALID_PARAMETER);
  // The array is larger than the 64 bytes named in the call, so raw + 1 plus 64 ends at byte 65 of
  // 80 and the misalignment is the one thing wrong with the arguments.
  alignas(8) unsigned char raw[80];
  EXPECT_EQ(ObjectPathInit(raw + 1, 64, text), CIM_STATUS_INVALID_PARAMETER);  // unaligned

  // Every size from the header up: too small until it fits, never a write past it.
  uint16_t smallestFit = 0;
  // The header size itself was tested above, so the search begins one byte later. It ends at the
  // first success; if no size below 200 fits, smallestFit stays 0 and the check after the loop
  // fails.
  for (uint16_t size = OBJECT_PATH_HEADER_SIZE + 1; size < 200 && smallestFit == 0; ++size) {
    GuardedBuffer buffer(size);
    const CIM_STATUS status = ObjectPathInit(buffer.data(), size, text);
    // The guard is checked before the status, so a call that reports too small but has already
    // written past the end is caught as well.
    ASSERT_TRUE(buffer.guardIntact()) << size;
    if (status == CIM_STATUS_SUCCESS) {
      smallestFit = size;
    } else {
      ASSERT_EQ(status, CIM_STATUS_BUFFER_TOO_SMALL) << size;
    }
  }
  EXPECT_GT(smallestFit, 0);
}

// The rows fix how far a list is examined. An item without '=' ahead of another item, or a second
// '=' in an item, makes the list invalid once the search gets there, while a last item without '='
// just counts as not found. With equal names the first one wins.
TEST(NvPairListTest, GetValueCases) {
  const struct {
    const char* list;
    const char* name;
    uint32_t result;
    const char* value;
  } cases[] = {
      {"Enabled=1,UserName=root", "UserName", NVPAIR_OK, "root"},
      {"User=a,UserName=b", "UserName", NVPAIR_OK, "b"},  // whole names
      {"UserName=b,User=a", "User", NVPAIR_OK, "a"},
      {"User=a", "UserName", NVPAIR_NOT_FOUND, ""},
      {"=a,B=2", "B", NVPAIR_OK, "2"},
      {"=a", "", NVPAIR_NOT_FOUND, ""},  // an empty name matches nothing
      {"=a", "A", NVPAIR_NOT_FOUND, ""},
      {"A=1,B", "B", NVPAIR_NOT_FOUND, ""},
      {"A,B=2", "B", NVPAIR_NO_LIST, ""},
      {"A=1=2", "A", NVPAIR_NO_LIST, ""},
      {"A=1=2,B=3", "B", NVPAIR_NO_LIST, ""},
      {"B=3,A=1=2", "B", NVPAIR_OK, "3"},  // items after the match are not examined
      {"A=", "A", NVPAIR_OK, ""},
      {"A=,B=1", "A", NVPAIR_OK, ""},
      {"", "A", NVPAIR_NOT_FOUND, ""},
      {"A=1,A=2", "A", NVPAIR_OK, "1"},
      {"KeyText=abc def", "KeyText", NVPAIR_OK, "abc def"},
      {"a=1", "A", NVPAIR_NOT_FOUND, ""},  // case matters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.list) + " / " + c.name);
    char buffer[16];
    // The buffer is filled with 'x' so that an empty result proves the function wrote the
    // terminating zero on its failure paths too. It is filled again before the second function,
    // which could otherwise pass on the text left by the first.
    memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(NvPairListGetValue(c.list, c.name, sizeof buffer, buffer), c.result);
    EXPECT_STREQ(buffer, c.value);
    memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(NvPairListGetLongValue(c.list, c.name, sizeof buffer, buffer), c.result);
    EXPECT_STREQ(buffer, c.value);
  }
  // The null list is noticed before the buffer is looked at: with size 0 and no buffer the answer
  // is still not found, whereas a match with such a buffer gives too small.
  EXPECT_EQ(NvPairListGetValue(nullptr, "A", 0, nullptr), NVPAIR_NOT_FOUND);
}

TEST(NvPairListTest, GetValueBufferSizes) {
  char buffer[8];
  // Seven characters and the zero fill the 8 bytes exactly; eight characters would need 9. On that
  // failure the buffer becomes an empty string, with no part of the value left in it.
  EXPECT_EQ(NvPairListGetValue("A=1234567", "A", sizeof buffer, buffer), NVPAIR_OK);
  EXPECT_STREQ(buffer, "1234567");
  EXPECT_EQ(NvPairListGetValue("A=12345678", "A", sizeof buffer, buffer), NVPAIR_TOO_SMALL);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(NvPairListGetValue("A=", "A", 0, buffer), NVPAIR_TOO_SMALL);  // not even the zero fits
  EXPECT_EQ(NvPairListGetValue("A=1", "A", 8, nullptr), NVPAIR_TOO_SMALL);
}

// Items are counted from 0 and a name ends at '=' or ','. Asking past the last item gives
// NVPAIR_NO_ITEM, but an index that lands on an empty rest, as after the last comma of "a,b,",
// gives NVPAIR_END. An empty item in the middle is a valid empty name.
TEST(NvPairListTest, GetNameCases) {
  const struct {
    const char* list;
    uint16_t index;
    uint8_t size;
    uint32_t result;
    const char* name;
  } cases[] = {
      {"0,1,2", 0, 16, NVPAIR_OK, "0"},     {"0,1,2", 2, 16, NVPAIR_OK, "2"},
      {"0,1,2", 3, 16, NVPAIR_NO_ITEM, ""}, {"a,b,", 2, 16, NVPAIR_END, ""},
      {"", 0, 16, NVPAIR_END, ""},          {"Enabled=1,Port=80", 1, 16, NVPAIR_OK, "Port"},
      {"=1,B=2", 0, 16, NVPAIR_OK, ""},     {"A,,B", 1, 16, NVPAIR_OK, ""},
      {"abc", 0, 4, NVPAIR_OK, "abc"},      {"abcd", 0, 4, NVPAIR_TOO_SMALL, "abc"},  // keeps what was copied
      {"abc", 0, 1, NVPAIR_TOO_SMALL, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.list) + " #" + std::to_string(c.index));
    char buffer[16];
    memset(buffer, 'x', sizeof buffer);
    // The size comes from the row and may be less than the real 16 bytes. With size 4, "abcd"
    // leaves "abc" and a zero, unlike the value lookup, which empties the buffer when the text
    // does not fit.
    EXPECT_EQ(NvPairListGetName(c.list, c.index, c.size, buffer), c.result);
    EXPECT_STREQ(buffer, c.name);
  }
  EXPECT_EQ(NvPairListGetName(nullptr, 0, 16, nullptr), NVPAIR_NO_LIST);
}

TEST(InstanceTest, InitialisationRefusesWhatCannotHoldAHeader) {
  alignas(8) unsigned char raw[256];
  EXPECT_EQ(ObjMgrInitInstance(nullptr, 100), nullptr);
  EXPECT_EQ(ObjMgrInitInstance(raw, INSTANCE_HEADER_SIZE - 1), nullptr);
  EXPECT_EQ(ObjMgrInitInstance(raw + 1, 100), nullptr);
  EXPECT_EQ(InstanceListInit(raw, INSTANCE_LIST_HEADER_SIZE - 1), nullptr);
  EXPECT_EQ(InstanceNameListInit(raw, INSTANCE_NAME_LIST_HEADER_SIZE - 1), nullptr);
  EXPECT_NE(InstanceNameListInit(raw, INSTANCE_NAME_LIST_HEADER_SIZE), nullptr);
  // A buffer of exactly the header size is accepted and the Instance lies at its start, with
  // nothing allocated. Even a property with two empty texts is then refused, since it still needs
  // a table slot, a pair record and two zeros.
  Instance* instance = ObjMgrInitInstance(raw, INSTANCE_HEADER_SIZE);
  ASSERT_EQ(instance, reinterpret_cast<Instance*>(raw));
  EXPECT_EQ(instance->magic, INSTANCE_MAGIC);
  EXPECT_EQ(InstanceAddProperty(instance, "", ""), CIM_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(InstanceAddProperty(nullptr, "a", "b"), CIM_STATUS_INVALID_PARAMETER);
}

TEST(InstanceTest, PropertiesKeepTheirOrderAndAreFound) {
  GuardedBuffer buffer(512);
  Instance* instance = ObjMgrInitInstance(buffer.data(), 512);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->owner, nullptr);
  EXPECT_STREQ(instance->objectPath, "");
  ASSERT_EQ(InstanceSetObjectPath(instance, "OEM_ORVO_User.UserID=2"), CIM_STATUS_SUCCESS);
  ASSERT_EQ(InstanceAddProperty(instance, "UserName", "root"), CIM_STATUS_SUCCESS);
  ASSERT_EQ(InstanceAddProperty(instance, "Enabled", "1"), CIM_STATUS_SUCCESS);
  ASSERT_EQ(InstanceAddProperty(instance, "Comment", ""), CIM_STATUS_SUCCESS);
  EXPECT_TRUE(buffer.guardIntact());
  EXPECT_STREQ(instance->objectPath, "OEM_ORVO_User.UserID=2");
  ASSERT_EQ(instance->propertyCount, 3u);
  const char* names[] = {"UserName", "Enabled", "Comment"};
  const char* values[] = {"root", "1", ""};
  // The table lists the pairs in the order they were added. The texts have odd lengths, for
  // example 9 + 5 = 14 bytes for UserName and root, so the next pair record is aligned only if
  // padding is put in front of it.
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_STREQ(instance->table[i]->name, names[i]);
    EXPECT_STREQ(instance->table[i]->value, values[i]);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(instance->table[i]) % alignof(InstancePair), 0u);
    EXPECT_STREQ(InstanceGetPropertyValue(instance, names[i]), values[i]);
  }
  EXPECT_EQ(InstanceGetPropertyValue(instance, "username"), nullptr);
  EXPECT_EQ(InstanceGetPropertyValue(instance, nullptr), nullptr);
  // The path is set on a fresh Instance only.
  EXPECT_EQ(InstanceSetObjectPath(instance, "Other.K=1"), CIM_STATUS_INVALID_PARAMETER);
  // Initialising the same buffer again gives a fresh Instance, so the empty path and the path that
  // is too long are refused for their own sake and not because properties exist. The old
  // properties are gone from here on.
  EXPECT_EQ(InstanceSetObjectPath(ObjMgrInitInstance(buffer.data(), 512), ""), CIM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(InstanceSetObjectPath(ObjMgrInitInstance(buffer.data(), 512), std::string(512, 'p').c_str()),
            CIM_STATUS_BUFFER_TOO_SMALL);
  EXPECT_TRUE(buffer.guardIntact());
}

// What the Instance's free pointer becomes when the pair is added: one more
// table slot, the aligned pair record, both texts with their zeros.
size_t grownOffset(const Instance* instance, const void* start, size_t nameLength, size_t valueLength) {
  // Padding is measured after the new slot, on the real address. With a slot of 8 bytes and 8-byte
  // alignment, a free pointer at offset 101 moves to 109 and takes 3 bytes of padding to reach
  // 112. This must be computed before the property is added, because it reads the current free
  // pointer.
  uint8_t* shifted = instance->freePtr + INSTANCE_SLOT_SIZE;
  const size_t padding = static_cast<size_t>(InstanceAlignUp(shifted) - shifted);
  return static_cast<size_t>(instance->freePtr - static_cast<const uint8_t*>(start)) + INSTANCE_SLOT_SIZE + padding +
         sizeof(InstancePair) + nameLength + valueLength + 2;
}

// 504 exactly when the grown Instance would reach its end; nothing changes then.
TEST(InstanceTest, AddPropertyAtTheBufferBoundary) {
  int lastByteUsed = 0, endReached = 0;
  for (size_t size = INSTANCE_HEADER_SIZE; size < INSTANCE_HEADER_SIZE + 200; ++size) {
    GuardedBuffer buffer(size);
    Instance* instance = ObjMgrInitInstance(buffer.data(), static_cast<uint32_t>(size));
    ASSERT_NE(instance, nullptr);
    // The loop has no limit of its own: each accepted property moves the free pointer forward, so
    // some step must fail to fit and break out.
    for (uint32_t step = 0;; ++step) {
      const std::string name = "n" + std::to_string(step);
      // The lengths run 0, 7, 1, 8, 2 and so on, which varies the padding and lets the free
      // pointer meet the end at different distances.
      const std::string value((step * 7) % 13, 'v');
      const size_t grown = grownOffset(instance, buffer.data(), name.size(), value.size());
      const std::vector<unsigned char> before(static_cast<unsigned char*>(buffer.data()),
                                              static_cast<unsigned char*>(buffer.data()) + size);
      const CIM_STATUS status = InstanceAddProperty(instance, name.c_str(), value.c_str());
      ASSERT_TRUE(buffer.guardIntact()) << size << " " << step;
      // Reaching the end counts as too small, so with size 120 a grown offset of 119 is accepted
      // and 120 is refused. The copy taken before the call then shows that the refusal changed no
      // byte.
      if (grown >= size) {
        ASSERT_EQ(status, CIM_STATUS_BUFFER_TOO_SMALL) << size << " " << step;
        ASSERT_EQ(0, memcmp(before.data(), buffer.data(), size));
        endReached += grown == size ? 1 : 0;
        break;
      }
      ASSERT_EQ(status, CIM_STATUS_SUCCESS) << size << " " << step;
      ASSERT_EQ(instance->freePtr, static_cast<uint8_t*>(buffer.data()) + grown);
      ASSERT_EQ(instance->propertyCount, step + 1);
      lastByteUsed += grown == size - 1 ? 1 : 0;
      // Earlier properties are read back after every addition, because the growing table must
      // leave the pairs already stored intact and reachable.
      for (uint32_t i = 0; i <= step; ++i) {
        ASSERT_EQ(std::string(InstanceGetPropertyValue(instance, ("n" + std::to_string(i)).c_str())),
                  std::string((i * 7) % 13, 'v'));
      }
    }
  }
  // Both sides of the boundary were met.
  EXPECT_GT(lastByteUsed, 0);
  EXPECT_GT(endReached, 0);
}

TEST(InstanceTest, ListsHoldWholeInstances) {
  GuardedBuffer buffer(1024);
  InstanceList* list = InstanceListInit(buffer.data(), 1024);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->magic, INSTANCE_LIST_MAGIC);
  EXPECT_EQ(list->freeBytes, 1024u - INSTANCE_LIST_HEADER_SIZE);
  for (int i = 0; i < 3; ++i) {
    // The Instance is built in place at the list's free pointer, with at most 200 bytes of what
    // remains. It has to be filled before it is added, as adding moves the free pointer on and
    // closes the Instance.
    const uint32_t room = static_cast<uint32_t>(list->end - list->freePtr);
    Instance* instance = ObjMgrInitInstance(list->freePtr, room > 200 ? 200 : room);
    ASSERT_NE(instance, nullptr);
    const std::string value = "v" + std::to_string(i);
    ASSERT_EQ(InstanceSetObjectPath(instance, ("C.K=" + std::to_string(i)).c_str()), CIM_STATUS_SUCCESS);
    ASSERT_EQ(InstanceAddProperty(instance, "Name", value.c_str()), CIM_STATUS_SUCCESS);
    ASSERT_EQ(InstanceAddProperty(instance, "Other", "x"), CIM_STATUS_SUCCESS);
    ASSERT_EQ(InstanceListAddInstance(list, instance), CIM_STATUS_SUCCESS);
    ASSERT_TRUE(buffer.guardIntact());
  }
  ASSERT_EQ(list->count, 3u);
  EXPECT_EQ(list->freeBytes, static_cast<uint32_t>(list->end - list->freePtr));
  // Reading starts after the last addition and goes through the list's table, so it also shows
  // that later Instances did not damage earlier ones.
  for (uint32_t i = 0; i < 3; ++i) {
    Instance* listed = list->table[i];
    EXPECT_EQ(listed->magic, INSTANCE_MAGIC);
    EXPECT_EQ(listed->objectPath, "C.K=" + std::to_string(i));
    EXPECT_EQ(std::string(InstanceGetPropertyValue(listed, "Name")), "v" + std::to_string(i));
    EXPECT_STREQ(InstanceGetPropertyValue(listed, "Other"), "x");
    // A listed Instance takes no further property.
    EXPECT_EQ(InstanceAddProperty(listed, "More", "1"), CIM_STATUS_BUFFER_TOO_SMALL);
  }
  // Only an Instance built at the list's free pointer is taken.
  alignas(8) unsigned char elsewhere[128];
  EXPECT_EQ(InstanceListAddInstance(list, ObjMgrInitInstance(elsewhere, sizeof elsewhere)),
            CIM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(InstanceListAddInstance(nullptr, list->table[0]), CIM_STATUS_INVALID_PARAMETER);
}

TEST(InstanceTest, ListRefusesAnInstanceThatLeavesNoRoomForItsSlot) {
  GuardedBuffer buffer(INSTANCE_LIST_HEADER_SIZE + INSTANCE_HEADER_SIZE + 96);
  InstanceList* list = InstanceListInit(buffer.data(), static_cast<uint32_t>(buffer.size()));
  ASSERT_NE(list, nullptr);
  Instance* instance = ObjMgrInitInstance(list->freePtr, static_cast<uint32_t>(list->end - list->freePtr));
  ASSERT_NE(instance, nullptr);
  // One property that ends on the Instance's (and the list's) last byte but one.
  const size_t room = static_cast<size_t>(instance->end - instance->freePtr);
  // Passing the free pointer as its own start makes the result the growth alone, here for a
  // one-letter name and an empty value. With room 96 and a growth of 40, the value gets 55
  // characters and the free pointer stops one byte before the end.
  const size_t fixed = grownOffset(instance, instance->freePtr, 1, 0);
  // Without this the unsigned subtraction below could wrap around and ask for a huge string.
  ASSERT_LT(fixed, room);
  const std::string value(room - 1 - fixed, 'v');
  ASSERT_EQ(InstanceAddProperty(instance, "N", value.c_str()), CIM_STATUS_SUCCESS);
  ASSERT_EQ(instance->freePtr, instance->end - 1);
  // The list needs a table slot for the Instance, and the single byte left cannot hold it. The
  // refusal must leave the count at 0.
  EXPECT_EQ(InstanceListAddInstance(list, instance), CIM_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(list->count, 0u);
  EXPECT_TRUE(buffer.guardIntact());
}

}  // namespace
