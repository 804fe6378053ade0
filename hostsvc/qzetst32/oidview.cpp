// The OID viewer and tree display: oidview, listchildoid, listparentoid.
// Objects from the data manager are outside input: every field read is
// bounded by the object's own size.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/byteorder.h"
#include "common/platform/qzsgen.h"
#include "hostsvc/qzetst32/qzetst32.h"

// Walks the data manager's object graph and prints it as an indented tree, a one-level list or a
// single object. CMDOIDView turns parameters into flags on one OIDView and picks a walker; the
// walkers draw connectors and hand objects to DisplayNodeData, which prints the line and, when
// asked, the parents, a binary dump and the body. That OIDView is shared by the whole run: it
// carries the node count, the output handles, the XML buffers and, in the OIDPath, the OIDs now
// being descended, which stops a walk that meets a cycle. OIDViewLevel is made afresh for a deeper
// step, so changes to it do not leak back to siblings. The listchildoid and listparentoid commands
// bypass all this and print plain OID lists through ListOIDs.
struct OIDPath {
  std::vector<uint32_t> oids;
  bool Has(uint32_t oid) const { return std::find(oids.begin(), oids.end(), oid) != oids.end(); }
};

namespace {

const uint8_t* Bytes(const void* p) { return static_cast<const uint8_t*>(p); }
// The first four bytes of an object are its own size, low byte first. The other reads are checked
// against this value, so it is fetched before them.
uint32_t ObjSize(const void* obj) { return wire::getLe32(Bytes(obj)); }

const char kCycleFmt[] = "ERR: OID(0x%08X) is already on the current path, not descended\n";

void PrintDump(UVCmdControl* pCtl, const void* data, uint32_t size) {
  char* text = DumpDataBufferToNTListUTF8(data, size);
  if (text != nullptr) {
    if (text[0]) UVCmdOutf(pCtl, "%s", text);
    SMFreeMem(text);
  }
}

// A child line: connectors, then the object line.
void ShowChild(UVCmdControl* pCtl, OIDView* v, const OIDViewLevel* parent, uint32_t oid, void* obj, int16_t more) {
  OIDViewLevel lv = {oid, parent->mask, parent->level, more};
  DisplayTreeConnectors(pCtl, parent->mask, parent->level, more);
  if (obj)
    DisplayNodeData(pCtl, v, &lv, obj, nullptr);
  else
    DisplayNodeData(pCtl, v, &lv, nullptr, &oid);
}

int32_t DisplaySDO(UVCmdControl* pCtl, const void* bin, int depth);

}  // namespace

// ---- level mask ----
LevelFlags LevelFlagsInit(void) { return 0; }
// Shifting a 64-bit value by 64 or more is undefined, so deeper levels are ignored: the tree is
// still walked there, but its bars are not drawn.
LevelFlags LevelFlagsLevelOn(LevelFlags m, uint32_t level) { return level < 64 ? m | (1ull << level) : m; }
LevelFlags LevelFlagsLevelOff(LevelFlags m, uint32_t level) { return level < 64 ? m & ~(1ull << level) : m; }
int32_t LevelFlagsIsOn(LevelFlags m, uint32_t level) { return level < 64 && (m & (1ull << level)) ? 1 : 0; }

OIDView* OIDViewCreate(void) {
  OIDView* v = static_cast<OIDView*>(SMAllocMem(sizeof(OIDView)));
  if (v == nullptr) return nullptr;
  // OIDView is raw memory cleared with memset, so it must hold plain data only. That is why the
  // path, which contains a vector, sits behind a pointer and is made with new.
  memset(v, 0, sizeof *v);
  v->pPath = new (std::nothrow) OIDPath();
  if (v->pPath == nullptr) {
    SMFreeMem(v);
    return nullptr;
  }
  v->startOID = 1;
  v->valOpts.flags = SM_VTYPE_HEX_FLAG;
  return v;
}

// Frees the path and the view alone. The dump file, XML buffers, XML file and library must be
// closed by the caller beforehand, because their pointers go with the view.
void OIDViewDestroy(OIDView* v) {
  if (v == nullptr) return;
  delete v->pPath;
  SMFreeMem(v);
}

void DisplayTreeConnectors(UVCmdControl* pCtl, LevelFlags mask, uint32_t level, int16_t more) {
  if (level == 0) return;
  std::string s;
  // Bit i of mask says whether the ancestor at level i has more siblings below. Bit 0 is not
  // looked at, since the loop starts at 1. For level 3 with only bit 1 set, the prefix is a bar
  // and three spaces, then four spaces, then the connector: "+---" when siblings follow, "`---"
  // for the last one.
  for (uint32_t i = 1; i < level; i++) {
    s += LevelFlagsIsOn(mask, i) ? '|' : ' ';
    s += "   ";
  }
  s += more ? "+" : "`";
  s += "---";
  UVCmdOutf(pCtl, "%s", s.c_str());
}

const char* DataObjStatusToUTF8(uint8_t status) {
  static const char* const kNames[] = {"Other", "Unknown", "OK", "NonCritical", "Critical", "NonRecoverable"};
  if (status < 6) return kNames[status];
  // An unnamed status is written as a number into a buffer that belongs to the thread. The
  // returned pointer is good until the next such call on the same thread, so it should be printed
  // or copied at once.
  static thread_local char buf[64];
  uint32_t size = sizeof buf;
  if (SMXLTTypeValueToUTF8(&status, 1, buf, &size, SM_VTYPE_U8) != 0) return nullptr;
  return buf;
}

void DisplayRefreshInterval(UVCmdControl* pCtl, const void* obj) {
  uint8_t r = Bytes(obj)[SMIL_OBJ_OFF_REFRESH];
  std::string s = ", ";
  if (r == 0) {
    s += "0";
  } else {
    s += "T";
    // The low four bits are listed by position: 5 (binary 0101) prints "T02". A value with only
    // higher bits set prints "T" alone.
    for (int bit = 0; bit < 4; bit++)
      if (r & (1u << bit)) s += static_cast<char>('0' + bit);
  }
  UVCmdOutf(pCtl, "%s", s.c_str());
}

void DisplayRedundancyObj(UVCmdControl* pCtl, const void* obj) {
  uint32_t size = ObjSize(obj);
  // The last field read is the 4-byte name offset at 20, so 24 bytes is the least that holds all
  // of them.
  if (size < 24) {  // the redundancy fields do not fit: show the bytes
    PrintDump(pCtl, obj, size);
    return;
  }
  static const char* const kRed[] = {"Other", "Unknown", "N/A", "Offline", "Full", "Degreded", "Lost"};
  uint8_t st = Bytes(obj)[16];
  uint16_t count = wire::getLe16(Bytes(obj) + 18);
  uint32_t nameOff = wire::getLe32(Bytes(obj) + 20);
  UVCmdOutf(pCtl, "DataObjRedundancy(%s, %u", st < 7 ? kRed[st] : "Undefined", count);
  // An offset at or beyond the end of the object is dropped, and the line is then closed without a
  // name. The string returned is freed here after printing.
  char* name = nameOff < size ? SMILDOGetByOffsetUTF8Str(obj, nameOff) : nullptr;
  if (name) {
    UVCmdOutf(pCtl, ", %s", name);
    SMILFreeGeneric(name);
  }
  UVCmdOutf(pCtl, ")\n");
}

int32_t DisplaySDOBinaryObjEntry(UVCmdControl* pCtl, uint16_t fid, uint8_t type, const void* data, uint32_t size) {
  static const char* const kTypes[] = {"Unknown", "booln", "s8",  "s16",     "s32",     "s64",      "u8",
                                       "u16",     "u32",   "u64", "astring", "ustring", "SDOBinary"};
  // The type byte is packed: bits 0-3 type, bit 4 arr, bit 5 prv, bits 6-7 fmt. For 0x58 this
  // gives fmt=1, prv=0, arr=1 and type 8, which is "u32". Types 13 to 15 have no name in the table
  // and show as "Unknown".
  uint8_t t = type & 0x0F;
  UVCmdOutf(pCtl, "  (fid=%u, size=%u, fmt=%u, prv=%u, arr=%u, type=%s)\n", fid, size, (type >> 6) & 3u,
            (type >> 5) & 1u, (type >> 4) & 1u, t <= 12 ? kTypes[t] : "Unknown");
  if (t == SMSDO_TYPE_SDOBINARY && size >= SMSDO_BINARY_MIN_SIZE) {
    uint32_t n = SMSDOBinaryGetSize(data, 0);
    // The nested object is followed only when its claimed size fits within the field. Otherwise
    // the field falls through to a dump, which uses the size the caller supplied.
    if (n != 0 && n <= size) return DisplaySDOBinaryObj(pCtl, data);
  }
  if (size) PrintDump(pCtl, data, size);
  return 0;
}

namespace {

int32_t DisplaySDO(UVCmdControl* pCtl, const void* bin, int depth) {
  if (depth > 32) {
    UVCmdOutf(pCtl, "ERR: SDOBinary nested too deeply\n");
    return -1;
  }
  int16_t isArray = 0;
  uint32_t count = SMSDOBinaryGetCount(bin, &isArray);
  // A count of 0 is returned as 271 with nothing printed, so a container that cannot be counted is
  // not walked.
  if (count == 0) return 271;
  uint32_t size = SMSDOBinaryGetSize(bin, 0);
  UVCmdOutf(pCtl, "SDOBinary(count=%u, size=%u, isarray=%s)\n", count, size, isArray ? "true" : "false");
  for (uint32_t i = 0; i < count; i++) {
    uint32_t need = 0;
    uint16_t fid = 0;
    uint8_t type = 0;
    int32_t st = isArray ? SMSDOBinaryArrayGetByIndex(bin, size, i, nullptr, &need)
                         : SMSDOBinaryGetDataByIndex(bin, i, &fid, &type, nullptr, &need);
    // The first call passes no buffer and is there to learn the length in need. "Too small" is
    // thus the one good answer; even 0 is treated as malformed, because no length can be trusted
    // for the allocation.
    if (st != SM_STATUS_BUFFER_TOO_SMALL) {
      UVCmdOutf(pCtl, "ERR: malformed SDOBinary %s %u (status %d)\n", isArray ? "element" : "field", i, st);
      return -1;
    }
    void* buf = SMAllocMem(need);
    if (buf == nullptr) return 272;
    st = isArray ? SMSDOBinaryArrayGetByIndex(bin, size, i, buf, &need)
                 : SMSDOBinaryGetDataByIndex(bin, i, &fid, &type, buf, &need);
    if (st == 0) {
      // An array element has no field id or type of its own and must itself be an SDOBinary. One
      // that is too short or reports size 0 gives -1, which ends the walk.
      if (isArray)
        st = (need >= SMSDO_BINARY_MIN_SIZE && SMSDOBinaryGetSize(buf, 0) != 0) ? DisplaySDO(pCtl, buf, depth + 1) : -1;
      else
        st = DisplaySDOBinaryObjEntry(pCtl, fid, type, buf, need);
    }
    // buf is released before the status is tested, so stopping at a bad field does not leak it.
    SMFreeMem(buf);
    if (st != 0) return st;
  }
  return 0;
}

void ShowBody(UVCmdControl* pCtl, OIDView* v, const void* obj, uint32_t oid, uint16_t type) {
  uint32_t size = ObjSize(obj);
  // If the XML library could not be loaded, pVUV is null and the body is shown in the ordinary
  // form below.
  if ((v->flags & OIDV_XMLBODY) && v->pVUV) {
    VUVLibrary* lib = v->pVUV;
    // Both buffers are shared by the whole run and are restarted for this object, otherwise its
    // output would repeat that of the objects before it.
    SMXGBufReInit(v->pXml, 256);
    SMXGBufReInit(v->pXmlAttr, 256);
    SMXGBufCatAttribute(v->pXmlAttr, "objID", &oid, 4, SM_VTYPE_U32, &v->valOpts);
    SMXGBufCatAttribute(v->pXmlAttr, "objType", &type, 2, SM_VTYPE_U16, &v->valOpts);
    VUVNamespace* ns = lib->NDXchangeOIDToONS(oid);
    if (ns) {
      if (ns->pText)
        SMXGBufCatAttribute(v->pXmlAttr, "namespace", ns->pText, static_cast<uint32_t>(strnlen(ns->pText, ns->length)),
                            SM_VTYPE_STRING, &v->valOpts);
      lib->VUVNamespaceFree(ns);
    }
    SMXGBufCatBeginNode(v->pXml, "object", v->pXmlAttr);
    int32_t cs = lib->NDXchangeDOHToXML(obj, size, 0, 0, v->pXml, v->pXmlAttr);
    SMXGBufCatEndNode(v->pXml, "object");
    if (cs != 0)
      UVCmdErrf(pCtl, "ERROR: no XML generated\n");
    else if (v->pXmlOut)
      fwrite(v->pXml->pText, 1, v->pXml->len, v->pXmlOut);
    else
      UVCmdOutf(pCtl, "%s\n", v->pXml->pText);
    return;
  }
  const uint8_t* body = static_cast<const uint8_t*>(SMILDOGetObjBody(const_cast<void*>(obj), 0));
  uint32_t bodySize = 0;
  // bodySize is what remains of the object after its header: with size 100 and a body 16 bytes in,
  // it is 84. A body pointer outside the object leaves it at 0, so no size is read from there.
  if (body >= Bytes(obj) && body <= Bytes(obj) + size) bodySize = size - static_cast<uint32_t>(body - Bytes(obj));
  uint32_t sdoSize = (body && bodySize >= SMSDO_BINARY_MIN_SIZE) ? SMSDOBinaryGetSize(body, 0) : 0;
  // The body is taken for an SDOBinary if it reports a size that fits. A reported size beyond the
  // body is an error and the whole object is dumped; a size of 0 means another format, where type
  // 2 is the redundancy object.
  if (sdoSize != 0 && sdoSize <= bodySize) {
    DisplaySDO(pCtl, body, 0);
  } else if (sdoSize != 0) {
    UVCmdOutf(pCtl, "ERR: SDOBinary size %u exceeds the object body of %u bytes\n", sdoSize, bodySize);
    PrintDump(pCtl, obj, size);
  } else if (type == 2) {
    DisplayRedundancyObj(pCtl, obj);
  } else {
    PrintDump(pCtl, obj, size);
  }
}

}  // namespace

int32_t DisplaySDOBinaryObj(UVCmdControl* pCtl, const void* bin) { return DisplaySDO(pCtl, bin, 0); }

void DisplayNodeData(UVCmdControl* pCtl, OIDView* v, OIDViewLevel* lv, void* pObj, const uint32_t* pOID) {
  // Exactly one of pObj and pOID must be given. This also settles ownership: an object passed in
  // stays with the caller, while one fetched through pOID is freed at the end.
  if ((pObj == nullptr) == (pOID == nullptr) || v == nullptr || lv == nullptr) {
    UVCmdErrf(pCtl, "ERR: DisplayNodeData program error, exiting\n");
    return;
  }
  void* obj = pObj;
  if (pOID) {
    obj = SMILGetObjByOID(pOID);
    if (obj == nullptr) {
      UVCmdOutf(pCtl, "ERR: can't get object from OID(%#x)\n", *pOID);
      // This return leaves nodeCount as it was, which is how GetSingleOIDInfo learns that the
      // object was not found. A malformed object is still counted.
      return;
    }
  }
  uint32_t size = ObjSize(obj);
  // An object too short to hold its OID is reported under the OID it was asked for.
  uint32_t oid = size >= 8 ? wire::getLe32(Bytes(obj) + SMIL_OBJ_OFF_OID) : lv->oid;
  const char* prefix = oid == 1 ? "[ROOT] " : oid == 2 ? "[Main System Chassis] " : lv->level == 0 ? "[] " : "";
  if (size < SMIL_OBJ_HEADER_SIZE) {
    UVCmdOutf(pCtl, "%s0x%08X, ERR: malformed object, ObjSize %u\n", prefix, oid, size);
  } else {
    uint16_t type = wire::getLe16(Bytes(obj) + SMIL_OBJ_OFF_TYPE);
    char* alias = SMILDOGetCreatorAliasNameByOID(&oid);
    const char* status = DataObjStatusToUTF8(Bytes(obj)[SMIL_OBJ_OFF_STATUS]);
    UVCmdOutf(pCtl, "%s0x%08X, 0x%04X, %s", prefix, oid, type, status ? status : "?");
    if (v->flags & OIDV_SHOWHEADER) {
      UVCmdOutf(pCtl, ", %u", size);
      UVCmdOutf(pCtl, ", 0x%02X", Bytes(obj)[SMIL_OBJ_OFF_FLAGS]);
      DisplayRefreshInterval(pCtl, obj);
      UVCmdOutf(pCtl, ", %s", alias ? alias : "?");
    }
    UVCmdOutf(pCtl, "\n");
    // Parents are left out during a full recursive walk, where the tree already shows them. A
    // recursive request filtered by type is flat, so parents are allowed there.
    if ((v->flags & OIDV_SHOWPARENTS) && !((v->flags & OIDV_RECURSE) && !(v->flags & OIDV_OBJTYPE))) {
      // The parents hang one level below the object. If siblings follow, the bit for this level is
      // switched on, so a bar runs past the parents to the next sibling.
      OIDViewLevel pl = {oid, lv->more ? LevelFlagsLevelOn(lv->mask, lv->level) : LevelFlagsInit(), lv->level + 1, 0};
      RecurseGetParentsTree(pCtl, v, &pl);
    }
    if (v->pDump) BinObjDumpIOWrite(v->pDump, "DataObjHeader", type, obj, size);
    if (v->flags & OIDV_SHOWBODY) ShowBody(pCtl, v, obj, oid, type);
    SMILFreeGeneric(alias);
  }
  if (pOID) SMILFreeGeneric(obj);
  v->nodeCount++;
}

int32_t GetSingleOIDInfo(UVCmdControl* pCtl, OIDView* v, OIDViewLevel* lv) {
  // DisplayNodeData returns nothing, so success is read from the node counter moving.
  uint32_t before = v->nodeCount;
  DisplayNodeData(pCtl, v, lv, nullptr, &lv->oid);
  return v->nodeCount == before ? -1 : 0;  // the object could not be fetched
}

int32_t RecurseGetChildren(UVCmdControl* pCtl, OIDView* v, OIDViewLevel* lv) {
  // At level 0 the start object is printed, and the function calls itself once at level 1 for the
  // same OID. From level 1 on, the caller has already printed the object and just its children are
  // handled.
  if (lv->level == 0) {
    DisplayNodeData(pCtl, v, lv, nullptr, &lv->oid);
    OIDViewLevel next = {lv->oid, LevelFlagsLevelOn(lv->mask, 0), 1, 0};
    return RecurseGetChildren(pCtl, v, &next);
  }
  void* list = SMILListChildOID(&lv->oid);
  if (list == nullptr) return -1;
  std::vector<uint32_t> kids = DTTakeOIDList(list);
  // An OID is on the path only while its children are being walked. An object reached through two
  // different parents is therefore shown in full both times; only one that is its own ancestor is
  // cut off.
  v->pPath->oids.push_back(lv->oid);
  int32_t result = 0;
  for (size_t i = 0; i < kids.size(); i++) {
    // The connection is tested before each child. On loss the loop is left by break, not return,
    // so that the path is still popped.
    if (!DTModIsDataManagerReady(0, 0)) {
      if (result == 0) result = -1;
      break;
    }
    int16_t more = i + 1 < kids.size() ? 1 : 0;
    ShowChild(pCtl, v, lv, kids[i], nullptr, more);
    // The repeated child gets its line first and the cycle notice after it. Descending from it
    // would not end.
    if (v->pPath->Has(kids[i])) {
      UVCmdOutf(pCtl, kCycleFmt, kids[i]);
      continue;
    }
    // With children A and B, A gets "+---" and the bit of this level is on, so A's own children
    // start with a bar. B is last: it gets "`---", and with the bit off its children start with
    // spaces.
    OIDViewLevel next = {kids[i],
                         more ? LevelFlagsLevelOn(lv->mask, lv->level) : LevelFlagsLevelOff(lv->mask, lv->level),
                         lv->level + 1, 0};
    int32_t r = RecurseGetChildren(pCtl, v, &next);
    // The first error is kept and the siblings are still walked, so one failing branch does not
    // hide the rest.
    if (r != 0 && result == 0) result = r;
  }
  v->pPath->oids.pop_back();
  return result;
}

int32_t ListGetChildren(UVCmdControl* pCtl, OIDView* v, OIDViewLevel* lv) {
  lv->more = 1;
  DisplayNodeData(pCtl, v, lv, nullptr, &lv->oid);
  // Adding 1 sets bit 0 while that bit is clear, which holds for the empty mask that CMDOIDView
  // passes.
  OIDViewLevel kidsLevel = {lv->oid, lv->mask + 1, 1, 0};
  void* list = SMILListChildOID(&lv->oid);
  if (list == nullptr) return -1;
  std::vector<uint32_t> kids = DTTakeOIDList(list);
  if (kids.empty()) return 0;
  const bool byType = (v->flags & OIDV_OBJTYPE) != 0;
  const bool byInstance = byType && (v->flags & OIDV_INSTANCE) != 0;
  // The children are all fetched before any is printed, because the connector of a match depends
  // on whether another match comes later. A failed fetch leaves null and is reported in the second
  // loop.
  std::vector<void*> objs(kids.size(), nullptr);
  uint32_t matches = 0;
  for (size_t i = 0; i < kids.size(); i++) {
    objs[i] = SMILGetObjByOID(&kids[i]);
    if (objs[i] && ObjSize(objs[i]) >= SMIL_OBJ_HEADER_SIZE &&
        wire::getLe16(Bytes(objs[i]) + SMIL_OBJ_OFF_TYPE) == v->objType)
      matches++;
  }
  int32_t result = 0;
  uint32_t m = 0;
  for (size_t i = 0; i < kids.size(); i++) {
    if (result == 0 && !DTModIsDataManagerReady(0, 0)) result = -1;
    // Leaving by break leads to the release loop below; a return here would leak the fetched
    // objects.
    if (result != 0) break;
    if (objs[i] == nullptr) {
      UVCmdOutf(pCtl, "ERR: can't get object from OID(%#x)\n", kids[i]);
      continue;
    }
    int16_t more;
    if (byType) {
      if (ObjSize(objs[i]) < SMIL_OBJ_HEADER_SIZE || wire::getLe16(Bytes(objs[i]) + SMIL_OBJ_OFF_TYPE) != v->objType)
        continue;
      m++;
      if (byInstance && m != v->instance) continue;
      // Take child types 5, 7, 5 and objtype 5: matches is 2, the first child has m=1 and gets
      // "+---", and the third has m=2 and gets "`---". If an instance is chosen, a single line is
      // shown, so nothing follows it.
      more = (!byInstance && m < matches) ? 1 : 0;
    } else {
      more = i + 1 < kids.size() ? 1 : 0;
    }
    ShowChild(pCtl, v, &kidsLevel, kids[i], objs[i], more);
  }
  for (void* o : objs) SMILFreeGeneric(o);
  return result;
}

// Lets the data manager do the filtering and prints the result as one flat level without
// descending. The start object itself is not printed, and a null list gives 256. Objects are
// fetched and freed one at a time, since the filtered list already tells whether another entry
// follows.
int32_t RecurseGetChildrenByType(UVCmdControl* pCtl, OIDView* v, OIDViewLevel* lv) {
  UVCmdOutf(pCtl, "[query by type]\n");
  OIDViewLevel kidsLevel = {lv->oid, lv->mask + 1, 1, 0};
  void* list = SMILListChildOIDByType(&lv->oid, v->objType);
  if (list == nullptr) return 256;
  std::vector<uint32_t> kids = DTTakeOIDList(list);
  const bool byInstance = (v->flags & OIDV_INSTANCE) != 0;
  for (size_t i = 0; i < kids.size(); i++) {
    if (!DTModIsDataManagerReady(0, 0)) return -1;
    if (byInstance && i != v->instance) continue;
    void* obj = SMILGetObjByOID(&kids[i]);
    if (obj == nullptr) {
      UVCmdOutf(pCtl, "ERR: can't get object from OID(%#x)\n", kids[i]);
      continue;
    }
    int16_t more = (!byInstance && i + 1 < kids.size()) ? 1 : 0;
    ShowChild(pCtl, v, &kidsLevel, kids[i], obj, more);
    SMILFreeGeneric(obj);
  }
  return 0;
}

int32_t RecurseGetParentsTree(UVCmdControl* pCtl, OIDView* v, OIDViewLevel* lv) {
  void* list = SMILListParentOID(&lv->oid);
  if (list == nullptr) return -1;
  std::vector<uint32_t> parents = DTTakeOIDList(list);
  if (parents.empty()) return -1;
  // Uses the same path as the child walk, but in the other direction. CMDOIDView clears the
  // parents flag before a recursive walk, so the two do not mix their entries.
  v->pPath->oids.push_back(lv->oid);
  for (size_t i = 0; i < parents.size(); i++) {
    int16_t more = i + 1 < parents.size() ? 1 : 0;
    DisplayTreeConnectors(pCtl, lv->mask, lv->level, more);
    UVCmdOutf(pCtl, "(0x%08X)\n", parents[i]);
    if (v->pPath->Has(parents[i])) {
      UVCmdOutf(pCtl, kCycleFmt, parents[i]);
      continue;
    }
    OIDViewLevel next = {parents[i],
                         more ? LevelFlagsLevelOn(lv->mask, lv->level) : LevelFlagsLevelOff(lv->mask, lv->level),
                         lv->level + 1, 0};
    // The result is ignored: an OID without parents returns -1, and that is the normal end of a
    // branch.
    RecurseGetParentsTree(pCtl, v, &next);
  }
  v->pPath->oids.pop_back();
  return 0;
}

// ---- the commands ----

namespace {

const UVCmdParamDesc kOIDViewParams[] = {
    {"showheader", SMNATIVE_BOOLN, 0, "(opt.) include object header info"},
    {"showbody", SMNATIVE_BOOLN, 0, "(opt.) include object body data"},
    {"showparents", SMNATIVE_BOOLN, 0, "(opt.) display parent tree (reversed)"},
    {"recurse", SMNATIVE_BOOLN, 0, "(opt.) display object tree recursively"},
    {"getchildren", SMNATIVE_BOOLN, 0, "(opt.) display object list (one level)"},
    {"objtype", SMNATIVE_u16, 0, "(opt.) filter result by object type"},
    {"oid", SMNATIVE_u32, 0, "(opt.) start search from this OID (default: ROOT)"},
    {"instance", SMNATIVE_u32, 0, "(opt.) filter by instance on multiple result"},
    {"xmlbody", SMNATIVE_BOOLN, 0, "(opt.) display object body in XML (default: hexdump)"},
    {"xmloutpfn", SMNATIVE_STRING, 0, "(opt.) redirect XML output to file"},
    {"bindumppfn", SMNATIVE_STRING, 0, "(opt.) generate object body binary dump to file"},
    {"smiltimeout", SMNATIVE_s32, 0, "(opt.) wait in msecs for Data Manager, -1 for infinite"},
    {"smilping", SMNATIVE_s32, 0, "(opt.) ping in msecs while timeout, < smiltimeout"},
};
const UVCmdHelpDesc kOIDViewHelp = {"DataObject OID Viewer",
                                    "When no parameter is specified, a dump of the entire OID tree starting\n"
                                    "from root is displayed. By default, showheader is false; showbody is\n"
                                    "false showparents is false; recurse is true; getchildren is false;\n"
                                    "objtype is undefined; oid is set to root; and instance is undefined.\n"
                                    "If showbody is true it overrides recurse.\n"
                                    "The order of a display entry has the following format:\n"
                                    "OID, ObjType, Status, ObjSize, ObjFlags, RefreshInt, PopAlias",
                                    kOIDViewParams, 13};

const UVCmdParamDesc kListChildParams[] = {
    {"oid", SMNATIVE_u32, 0, "(opt.) target OID (default: ROOT)"},
    {"objtype", SMNATIVE_u16, 0, "(opt.) child object type"},
    {"smiltimeout", SMNATIVE_s32, 0, "(opt.) wait in msecs for Data Manager, -1 for infinite"},
    {"smilping", SMNATIVE_s32, 0, "(opt.) ping in msecs while timeout, < smiltimeout"},
};
const UVCmdHelpDesc kListChildHelp = {"List Child OID",
                                      "This command lists child OIDs for data object of given OID.\n"
                                      "If no OID is specified, the child OIDs of the ROOT data object\n"
                                      "are listed.  If objtype is specifed, child and grandchild OIDs\n"
                                      "of specified object type are listed; else only child OIDs of\n"
                                      "specified object type are listed.",
                                      kListChildParams, 4};

const UVCmdParamDesc kListParentParams[] = {
    {"oid", SMNATIVE_u32, 0, "(opt.) target OID (default: ROOT)"},
    {"objtype", SMNATIVE_u16, 0, "(opt.) parent object type"},
    {"smiltimeout", SMNATIVE_s32, 0, "(opt.) wait in msecs for Data Manager, -1 for infinite"},
    {"smilping", SMNATIVE_s32, 0, "(opt.) ping in msecs while timeout, < smiltimeout"},
};
const UVCmdHelpDesc kListParentHelp = {"List Parent OID",
                                       "This command lists parent OIDs for data object of given OID.\n"
                                       "If no OID is specified, the parent OIDs of the ROOT data object\n"
                                       "are listed.  If objtype is specifed, parent and grandparent OIDs\n"
                                       "of specified object type are listed; else only parent OIDs of\n"
                                       "specified object type are listed.",
                                       kListParentParams, 4};

// A missing or unreadable value counts as false, so flags set through this function can only be
// switched on by an explicit true.
bool ArgBoolTrue(int32_t argc, char** argv, const char* name) {
  int16_t b = 0;
  return SMNVPUTF8ToTypeValue(argc, argv, name, 1, &b, sizeof b, SM_VTYPE_BOOLEAN) == 0 && b != 0;
}

}  // namespace

// An OID word: "0x" hexadecimal first, then either form; the status of the
// last try (0 when read).
int32_t DTReadOID(int32_t argc, char** argv, uint32_t* pOID) {
  if (SMNVPUTF8ToTypeValue(argc, argv, "oid", 1, pOID, 4, SM_VTYPE_HEX_FLAG | SM_VTYPE_U32) == 0) return 0;
  return SMNVPUTF8ToTypeValue(argc, argv, "oid", 1, pOID, 4, SM_VTYPE_ANY_RADIX_FLAG | SM_VTYPE_U32);
}

int32_t CMDOIDView(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kOIDViewHelp);
  OIDView* v = OIDViewCreate();
  if (v == nullptr) return 272;
  OIDViewLevel lv = {0, LevelFlagsInit(), 0, 0};
  int32_t status = 0;
  const char* dumpPath = SMNVPGetUTF8ParamValueByUTF8Name(argc, argv, "bindumppfn", 1);
  if (dumpPath) {
    // Until the manager is contacted, only the view, the dump file and perhaps the XML library are
    // held. The early returns come before the library is loaded, so they release just the first
    // two.
    v->pDump = BinObjDumpIOWriteOpen(dumpPath, "qzetst32.exe");
    if (v->pDump == nullptr) {
      UVCmdErrf(pCtl, "Failed to open file: %s\n", dumpPath);
      OIDViewDestroy(v);
      return -1;
    }
  }
  if (ArgBoolTrue(argc, argv, "showheader")) v->flags |= OIDV_SHOWHEADER;
  if (ArgBoolTrue(argc, argv, "showparents")) v->flags |= OIDV_SHOWPARENTS;
  v->flags |= OIDV_RECURSE;
  v->startOID = 1;
  uint32_t oid = 0;
  int32_t oidStatus = DTReadOID(argc, argv, &oid);
  if (oidStatus == 0) {
    v->startOID = oid;
    v->flags |= OIDV_OID;
    // A given OID turns the default recursion off. The recurse parameter is read after this, so
    // "oid=... recurse=true" brings it back; reading it earlier would lose the request.
    v->flags &= static_cast<uint16_t>(~OIDV_RECURSE);
  } else if (oidStatus != SM_STATUS_NVP_NOT_FOUND) {
    // An OID that does not read is no request for the whole tree.
    UVCmdErrf(pCtl, "Error! Invalid oid value specified\n");
    BinObjDumpIOReadWriteClose(v->pDump);
    OIDViewDestroy(v);
    return 271;
  }
  if (ArgBoolTrue(argc, argv, "recurse")) v->flags |= OIDV_RECURSE;
  if (ArgBoolTrue(argc, argv, "showbody")) v->flags |= OIDV_SHOWBODY;
  if (ArgBoolTrue(argc, argv, "xmlbody")) {
    // Asking for XML implies showing the body, as ShowBody is the place where the XML is made.
    v->flags |= OIDV_XMLBODY | OIDV_SHOWBODY;
    v->pVUV = VUVLibraryAlloc();
    if (v->pVUV == nullptr) UVCmdErrf(pCtl, "Warning: Unable to load library: %s\n", kVUVLibName);
  }
  if (ArgBoolTrue(argc, argv, "getchildren")) v->flags |= OIDV_GETCHILDREN;
  uint16_t type = 0;
  // The type is tried as hexadecimal first and then as a plain number.
  if (SMNVPUTF8ToTypeValue(argc, argv, "objtype", 1, &type, 2, SM_VTYPE_HEX_FLAG | SM_VTYPE_U16) == 0 ||
      SMNVPUTF8ToTypeValue(argc, argv, "objtype", 1, &type, 2, SM_VTYPE_U16) == 0) {
    v->objType = type;
    v->flags |= OIDV_OBJTYPE;
  }
  if (SMNVPUTF8ToTypeValue(argc, argv, "instance", 1, &v->instance, 4, SM_VTYPE_U32) == 0) v->flags |= OIDV_INSTANCE;
  int32_t t = 0, p = 0;
  DTReadSmilWait(argc, argv, &t, &p);
  const char* xmlPath = SMNVPGetUTF8ParamValueByUTF8Name(argc, argv, "xmloutpfn", 1);
  if (!DTModIsDataManagerReady(t, p)) {
    UVCmdErrf(pCtl, "%s", kDMConnectFailed);
    status = 3;
  } else {
    v->pXml = SMXGBufAlloc(256, 1);
    v->pXmlAttr = SMXGBufAlloc(256, 0);
    if (v->pXml == nullptr || v->pXmlAttr == nullptr) status = 272;
    if (status == 0 && xmlPath && (v->flags & OIDV_XMLBODY)) {
      v->pXmlOut = fopen(xmlPath, "w");
      if (v->pXmlOut == nullptr) {
        UVCmdErrf(pCtl, "Failed to open file: %s\n", xmlPath);
        status = -1;
      } else {
        SMXGBufCatBeginNode(v->pXml, "qzetst32.exe", nullptr);
        // The opening root node must reach the file before the walk, because ShowBody restarts the
        // same buffer for its objects.
        fwrite(v->pXml->pText, 1, v->pXml->len, v->pXmlOut);
      }
    }
    if (status == 0) {
      UVCmdOutf(pCtl, "LEGEND: OID, ObjType, Status, ObjSize, ObjFlags, RefreshInt, PopAlias\n");
      lv.oid = v->startOID;
      const uint16_t f = v->flags;
      // getchildren wins over recursion, even the recursion that is on by default. Type and
      // recursion together give the filtered query; type without recursion, or with getchildren,
      // gives ListGetChildren, which can filter by itself. With none of these, the single object
      // is shown.
      if ((f & OIDV_RECURSE) && !(f & OIDV_GETCHILDREN)) {
        if (f & OIDV_OBJTYPE) {
          status = RecurseGetChildrenByType(pCtl, v, &lv);
        } else {
          // Cleared so that DisplayNodeData does not add a parents tree to objects inside the full
          // tree.
          v->flags &= static_cast<uint16_t>(~OIDV_SHOWPARENTS);
          status = RecurseGetChildren(pCtl, v, &lv);
        }
      } else if (f & OIDV_OBJTYPE) {
        status = ListGetChildren(pCtl, v, &lv);
      } else if (f & OIDV_GETCHILDREN) {
        // With the recursion flag still on and no type, DisplayNodeData would hold back the
        // parents tree, so it is cleared before the listing.
        v->flags &= static_cast<uint16_t>(~OIDV_RECURSE);
        status = ListGetChildren(pCtl, v, &lv);
      } else {
        status = GetSingleOIDInfo(pCtl, v, &lv);
      }
      UVCmdOutf(pCtl, "Node Count is %u\n", v->nodeCount);
      if (v->pXmlOut) {
        // The buffer still holds the last object or the opening node, so it is restarted before
        // the closing node is written.
        SMXGBufReInit(v->pXml, 256);
        SMXGBufCatEndNode(v->pXml, "qzetst32.exe");
        fwrite(v->pXml->pText, 1, v->pXml->len, v->pXmlOut);
      }
    }
  }
  // The file is closed whatever the status, and before the view that holds its handle is
  // destroyed.
  if (v->pXmlOut) {
    fflush(v->pXmlOut);
    fclose(v->pXmlOut);
  }
  SMXGBufFree(v->pXml);
  SMXGBufFree(v->pXmlAttr);
  VUVLibraryFree(v->pVUV);
  BinObjDumpIOReadWriteClose(v->pDump);
  OIDViewDestroy(v);
  return status;
}

// listchildoid and listparentoid: one body, two faces.
namespace {

// Holds everything in which the two commands differ. The strings are used as formats, so their
// arguments are fixed: headFmt, typeFmt and countFmt take one number, entryFmt takes a position
// and an OID, and the two null messages take none.
struct ListFace {
  const UVCmdHelpDesc* help;
  const char* headFmt;  // the given OID
  const char* typeFmt;  // the given type
  const char* nullByType;
  const char* nullAll;
  const char* countFmt;
  const char* entryFmt;
  void* (*byType)(const uint32_t*, uint16_t);
  void* (*all)(const uint32_t*);
};

const ListFace kChildFace = {&kListChildHelp,
                             "Parent OID: 0x%08X\n",
                             "Child objType: 0x%04X\n",
                             "SMILListChildOIDByType returned NULL\n",
                             "SMILListChildOID returned NULL\n",
                             "Child objCount: %u\n",
                             "Child OID %u: 0x%08X\n",
                             SMILListChildOIDByType,
                             SMILListChildOID};
const ListFace kParentFace = {&kListParentHelp,
                              "Child OID: 0x%08X\n",
                              "Parent objType: 0x%04X\n",
                              "SMILListParentOIDByType returned NULL\n",
                              "SMILListParentOID returned NULL\n",
                              "Parent objCount: %u\n",
                              "Parent OID %u: 0x%08X\n",
                              SMILListParentOIDByType,
                              SMILListParentOID};

// Returns 0 after listing, 271 for an invalid type, 3 when the manager cannot be reached and -1
// when the query gives no list. An empty list is a success and prints a count of 0.
int32_t ListOIDs(const ListFace& face, UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(*face.help);
  uint32_t oid = 1;
  if (DTReadOID(argc, argv, &oid) != 0) oid = 1;
  uint16_t type = 0;
  bool haveType = false;
  int32_t st = SMNVPUTF8ToTypeValue(argc, argv, "objtype", 1, &type, 2, SM_VTYPE_HEX_FLAG | SM_VTYPE_U16);
  // The status of this second try decides: "not found" means no filter, "invalid" stops the
  // command, so a mistyped type does not turn into an unfiltered listing.
  if (st != 0) st = SMNVPUTF8ToTypeValue(argc, argv, "objtype", 1, &type, 2, SM_VTYPE_U16);
  if (st == 0) {
    haveType = true;
  } else if (st == SM_STATUS_NVP_INVALID) {
    UVCmdErrf(pCtl, "Error! Invalid objtype value specified\n");
    return 271;
  } else if (st != SM_STATUS_NVP_NOT_FOUND) {
    UVCmdErrf(pCtl, "Error! GetNVPTVal for objtype failed with status: %d\n", st);
    return st;
  }
  int32_t t = 0, p = 0;
  DTReadSmilWait(argc, argv, &t, &p);
  if (!DTModIsDataManagerReady(t, p)) {
    UVCmdErrf(pCtl, "%s", kDMConnectFailed);
    return 3;
  }
  UVCmdOutf(pCtl, face.headFmt, oid);
  void* list;
  if (haveType) {
    UVCmdOutf(pCtl, face.typeFmt, type);
    list = face.byType(&oid, type);
  } else {
    // Without a type the unfiltered query is used. haveType, not the value of type, makes the
    // choice, so an objtype of 0 is still a filter.
    list = face.all(&oid);
  }
  if (list == nullptr) {
    UVCmdOutf(pCtl, "%s", haveType ? face.nullByType : face.nullAll);
    return -1;
  }
  std::vector<uint32_t> oids = DTTakeOIDList(list);
  UVCmdOutf(pCtl, face.countFmt, static_cast<uint32_t>(oids.size()));
  // The position is printed from 1, so the last number equals the count printed above.
  for (size_t i = 0; i < oids.size(); i++) UVCmdOutf(pCtl, face.entryFmt, static_cast<uint32_t>(i + 1), oids[i]);
  return 0;
}

}  // namespace

int32_t CMDListChildOID(UVCmdControl* pCtl, int32_t argc, char** argv) {
  return ListOIDs(kChildFace, pCtl, argc, argv);
}

int32_t CMDListParentOID(UVCmdControl* pCtl, int32_t argc, char** argv) {
  return ListOIDs(kParentFace, pCtl, argc, argv);
}
