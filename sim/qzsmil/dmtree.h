// The simulated data manager's object tree, shared by the stand-ins that read
// it. The tree lives in $QZSIM_ROOT/dm/tree.txt (a built-in tree when the file
// is missing), one object a line:
//   OID PARENTS TYPE STATUS [u8@OFF=V] [u16@OFF=V] [u32@OFF=V] [str@OFF=TEXT] [pop=ALIAS]
// PARENTS is a comma list (0 for none); str@OFF=TEXT stores TEXT behind the
// fixed part and its offset as a u32 at OFF. The data manager is down while
// $QZSIM_ROOT/dm/down exists.
#ifndef SIM_QZSMIL_DMTREE_H
#define SIM_QZSMIL_DMTREE_H

#include <cstdint>
#include <string>
#include <vector>

namespace dmtree {

struct Field {
  std::string kind; // u8 u16 u32 str
  uint32_t offset;
  std::string value;
};

struct Object {
  uint32_t oid = 0;
  std::vector<uint32_t> parents;
  uint16_t type = 0;
  uint8_t status = 2;
  std::string pop;
  std::vector<Field> fields;
};

std::string Folder();
bool Ready();
std::vector<Object> Load();
// Writes the tree back (under the file's lock); false on failure.
bool Store(const std::vector<Object>& tree);
// Changes one object under the file's lock; false when the object is missing.
bool Update(uint32_t oid, bool (*change)(Object&, void*), void* ctx);

const Object* Find(const std::vector<Object>& tree, uint32_t oid);
std::vector<uint8_t> Encode(const Object& o);
// Descendants (children first, breadth first) or ancestors of a type; type 0
// with direct set gives the direct children or parents.
std::vector<uint32_t> Children(const std::vector<Object>& tree, uint32_t oid, bool direct,
                               uint16_t type);
std::vector<uint32_t> Parents(const std::vector<Object>& tree, uint32_t oid, bool direct,
                              uint16_t type);
// A malloc'ed OID list.
void* MakeList(const std::vector<uint32_t>& oids);

} // namespace dmtree

#endif
