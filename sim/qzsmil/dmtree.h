// The simulated data manager's object tree, shared by the stand-ins that read
// it. The tree lives in $QZSIM_ROOT/dm/tree.txt (a built-in tree when the file
// is missing), one object a line:
//   OID PARENTS TYPE STATUS [u8@OFF=V] [u16@OFF=V] [u32@OFF=V] [str@OFF=TEXT]
//       [hex@OFF=BYTES] [size=N] [kids+=OID,...] [pop=ALIAS]
// OID and PARENTS may be decimal or 0x hexadecimal; PARENTS is a comma list (0
// for none); str@OFF=TEXT stores TEXT behind the fixed part and its offset as a
// u32 at OFF; hex@OFF=BYTES stores raw bytes (two hex digits each) at OFF;
// size=N cuts or pads the object to N bytes and stores N as its size; pop=-
// gives an object without creator alias (none given: "simpop"); kids+= adds
// OIDs to the object's direct child list that do not name it as parent.
// The data manager is down while $QZSIM_ROOT/dm/down exists; while
// $QZSIM_ROOT/dm/upafter holds N, it is up only from the (N+1)th readiness
// query of the process on; while $QZSIM_ROOT/dm/downafter holds N, it is down
// from the (N+1)th query on. Every readiness query and request is logged with
// its monotonic time in milliseconds to $QZSIM_ROOT/dm/calls.log when that
// file exists.
#ifndef SIM_QZSMIL_DMTREE_H
#define SIM_QZSMIL_DMTREE_H

#include <cstdint>
#include <string>
#include <vector>

namespace dmtree {

struct Field {
  std::string kind;  // u8 u16 u32 str
  uint32_t offset;
  std::string value;
};

struct Object {
  uint32_t oid = 0;
  std::vector<uint32_t> parents;
  uint16_t type = 0;
  uint8_t status = 2;
  std::string pop;
  long size = -1;
  std::vector<uint32_t> extraKids;
  std::vector<Field> fields;
};

std::string Folder();
bool Ready();
// One readiness query of the process (counted, logged).
bool QueryReady();
// Appends "<ms> <what>" to the call log when it exists.
void LogCall(const std::string& what);
std::vector<Object> Load();
// Writes the tree back (under the file's lock); false on failure.
bool Store(const std::vector<Object>& tree);
// Changes one object under the file's lock; false when the object is missing.
bool Update(uint32_t oid, bool (*change)(Object&, void*), void* ctx);

const Object* Find(const std::vector<Object>& tree, uint32_t oid);
std::vector<uint8_t> Encode(const Object& o);
// Descendants (children first, breadth first) or ancestors of a type; type 0
// with direct set gives the direct children or parents.
std::vector<uint32_t> Children(const std::vector<Object>& tree, uint32_t oid, bool direct, uint16_t type);
std::vector<uint32_t> Parents(const std::vector<Object>& tree, uint32_t oid, bool direct, uint16_t type);
// A malloc'ed OID list.
void* MakeList(const std::vector<uint32_t>& oids);

}  // namespace dmtree

#endif
