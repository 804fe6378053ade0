// XML buffers of the support-library stand-in: growable texts to which
// elements, attributes and typed values are appended with XML escaping.
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/platform/qzsupt.h"

// Callers collect attributes in one buffer with SMXGBufCatAttribute, then hand it to a node
// function that copies it into the document buffer. Values pass through ValueText, which converts
// and escapes them, and every addition ends in Append, which calls Grow for room. Each function
// builds its whole piece before appending, so a refused name or value leaves the buffer unchanged.
// The text stays NUL-terminated, and len does not count the NUL.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Makes room for add bytes and the NUL by doubling: with size 8 and len 6, adding 3 needs 10 and
// gives 16. On failure the old text and size stay valid.
bool Grow(SMXGBuf* b, size_t add) {
  size_t need = static_cast<size_t>(b->len) + add + 1;
  // size and len are 32-bit fields, so a longer text could not be recorded.
  if (need > UINT32_MAX) return false;
  if (need <= b->size && b->pText != nullptr) return true;
  size_t size = b->size ? b->size : 64;
  while (size < need) size *= 2;
  // The result goes to a local first, because a failed realloc leaves the old block allocated and
  // b must keep pointing to it.
  char* p = static_cast<char*>(realloc(b->pText, size));
  if (p == nullptr) return false;
  b->pText = p;
  b->size = static_cast<uint32_t>(size);
  return true;
}

int32_t Append(SMXGBuf* b, const std::string& s) {
  if (b == nullptr) return SM_STATUS_INVALID_PARAMETER;
  if (!Grow(b, s.size())) return SM_STATUS_NO_MEMORY;
  memcpy(b->pText + b->len, s.data(), s.size());
  b->len += static_cast<uint32_t>(s.size());
  b->pText[b->len] = '\0';
  return 0;
}

// Replaces the five characters special to XML; other bytes pass unchanged, so multi-byte UTF-8
// characters survive.
std::string Escape(const char* p, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; i++) {
    switch (p[i]) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += p[i];
    }
  }
  return out;
}

// Refuses characters that would end the name or the tag early; it is not a full check of XML
// names.
bool ValidName(const char* name) { return name != nullptr && name[0] != '\0' && strpbrk(name, "<>&\"' ") == nullptr; }

// The text of a typed value: 13 a text (size 0: up to its NUL, else at most
// size bytes), numbers as the typed conversion gives them.
bool ValueText(const void* value, uint32_t size, int32_t type, uint16_t optFlags, std::string* out) {
  if (value == nullptr) return false;
  if (type == SM_VTYPE_STRING) {
    const char* t = static_cast<const char*>(value);
    *out = Escape(t, size == 0 ? strlen(t) : strnlen(t, size));
    return true;
  }
  // The hex flag joins the type code, so 320 with it comes out as 0x140 and without it as 320.
  int32_t code = type | ((optFlags & SM_VTYPE_HEX_FLAG) ? SM_VTYPE_HEX_FLAG : 0);
  uint32_t need = 0;
  // Asks for the size first; any answer but "too small" means the type or value cannot be
  // converted.
  if (SMXLTTypeValueToUTF8(value, size, nullptr, &need, code) != SM_STATUS_BUFFER_TOO_SMALL) return false;
  std::string buf(need, '\0');
  // The converted text ends at its NUL, which need counts, so the next line measures with strlen
  // to keep the NUL out of the XML.
  if (SMXLTTypeValueToUTF8(value, size, &buf[0], &need, code) != 0) return false;
  *out = Escape(buf.c_str(), strlen(buf.c_str()));
  return true;
}

}  // namespace

EXPORT SMXGBuf* SMXGBufAlloc(uint32_t initSize, int32_t flag) {
  SMXGBuf* b = static_cast<SMXGBuf*>(calloc(1, sizeof(SMXGBuf)));
  if (b == nullptr) return nullptr;
  b->flags = static_cast<uint32_t>(flag);
  // pText is still null from calloc, so the realloc inside acts as a first allocation.
  if (SMXGBufReInit(b, initSize) != 0) {
    free(b);
    return nullptr;
  }
  return b;
}

EXPORT void SMXGBufFree(SMXGBuf* b) {
  if (b == nullptr) return;
  free(b->pText);
  free(b);
}

// Empties the buffer and sets its size, which may also shrink it. If memory runs out, the old text
// and len remain.
EXPORT int32_t SMXGBufReInit(SMXGBuf* b, uint32_t size) {
  if (b == nullptr) return SM_STATUS_INVALID_PARAMETER;
  // Even an empty buffer needs one byte for its NUL.
  if (size == 0) size = 1;
  char* p = static_cast<char*>(realloc(b->pText, size));
  if (p == nullptr) return SM_STATUS_NO_MEMORY;
  b->pText = p;
  b->size = size;
  b->len = 0;
  b->pText[0] = '\0';
  return 0;
}

EXPORT int32_t SMXGBufCatAttribute(SMXGBuf* attr, const char* name, const void* value, uint32_t size, int32_t type,
                                   const SMXGValOpts* opts) {
  if (attr == nullptr || !ValidName(name)) return SM_STATUS_INVALID_PARAMETER;
  std::string v;
  if (!ValueText(value, size, type, opts ? opts->flags : 0, &v)) return SM_STATUS_INVALID_PARAMETER;
  // The leading blank lets attributes follow one another and stand directly after an element name.
  return Append(attr, std::string(" ") + name + "=\"" + v + "\"");
}

EXPORT int32_t SMXGBufCatBeginNode(SMXGBuf* b, const char* name, const SMXGBuf* attr) {
  if (b == nullptr || !ValidName(name)) return SM_STATUS_INVALID_PARAMETER;
  // The attributes are copied as they are, since they were escaped when added; attr stays the
  // caller's and can be used again. A null attr gives a plain tag.
  std::string a = (attr && attr->pText) ? std::string(attr->pText, attr->len) : std::string();
  return Append(b, std::string("<") + name + a + ">");
}

// Nothing records which elements are open, so the caller must end them in the right order.
EXPORT int32_t SMXGBufCatEndNode(SMXGBuf* b, const char* name) {
  if (b == nullptr || !ValidName(name)) return SM_STATUS_INVALID_PARAMETER;
  return Append(b, std::string("</") + name + ">");
}

EXPORT int32_t SMXGBufCatNodeValue(SMXGBuf* b, const void* value, uint32_t size, int32_t type, int32_t) {
  if (b == nullptr) return SM_STATUS_INVALID_PARAMETER;
  std::string v;
  // Flags are passed as 0, so hex output here needs the flag in type itself.
  if (!ValueText(value, size, type, 0, &v)) return SM_STATUS_INVALID_PARAMETER;
  return Append(b, v);
}

EXPORT int32_t SMXGBufCatNode(SMXGBuf* b, const char* name, const SMXGBuf* attr, const void* value, uint32_t size,
                              int32_t type, int32_t) {
  if (b == nullptr || !ValidName(name)) return SM_STATUS_INVALID_PARAMETER;
  std::string v;
  if (!ValueText(value, size, type, 0, &v)) return SM_STATUS_INVALID_PARAMETER;
  std::string a = (attr && attr->pText) ? std::string(attr->pText, attr->len) : std::string();
  return Append(b, std::string("<") + name + a + ">" + v + "</" + name + ">");
}

EXPORT int32_t SMXGBufCatEmptyNode(SMXGBuf* b, const char* name, int32_t) {
  if (b == nullptr || !ValidName(name)) return SM_STATUS_INVALID_PARAMETER;
  return Append(b, std::string("<") + name + "/>");
}
