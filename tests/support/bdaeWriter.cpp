// Writing binary COLLADA documents: data blocks laid out after the linked-file
// name record and the strings, the relocation table in front, the dynamic
// chunks behind; every offset resolved when the document is finished.
#include "bdaeWriter.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <zlib.h>

#include "zipWriter.h"

namespace lanthorn::test::bdae {
namespace {

// The put methods of both writers end here, so a field that does not fit its block throws before a
// byte is written. In an 8-byte block a 4-byte value fits at offset 4 and throws at offset 5. The
// string is not grown.
void Poke(std::string& bytes, size_t at, const void* value, size_t size) {
  if (at + size > bytes.size()) throw std::out_of_range("bdae writer: field outside its block");
  std::memcpy(&bytes[at], value, size);
}

// Copies the value as it lies in memory, so the byte order is that of the machine running the
// test. The width follows T, which is why many callers name it: PokeValue<uint32_t> writes four
// bytes whatever integer type the argument had.
template <typename T>
void PokeValue(std::string& bytes, size_t at, T value) {
  Poke(bytes, at, &value, sizeof(value));
}

// Pads with zeros up to the next multiple: 5 bytes aligned to 4 become 8, and 8 stay 8. The
// alignment must not be zero, as it is a divisor; ImageWriter::block() refuses zero for that
// reason.
void Align(std::string& bytes, uint32_t align) {
  while (bytes.size() % align) bytes += '\0';
}

// A string record: its length, the characters, a zero, padded to 4 bytes;
// the offset of its first character.
uint32_t AppendString(std::string& area, const std::string& text) {
  // The length word is appended as four zeros first and then filled, because PokeValue() does not
  // grow the string. For "abc" in an empty area the length 3 goes to offset 0, the characters to
  // 4, the zero to 7, and 4 is returned.
  area.append(4, '\0');
  PokeValue<uint32_t>(area, area.size() - 4, static_cast<uint32_t>(text.size()));
  const auto first = static_cast<uint32_t>(area.size());
  area += text;
  area += '\0';
  // The offset was taken before this padding, which only prepares the place for the next record.
  // The padding counts from the start of the area, so the area itself has to begin on a multiple
  // of 4 in the file.
  Align(area, 4);
  return first;
}

// compressBound() gives the worst-case size for the output buffer. compress2() then replaces size
// with the number of bytes really produced, and the buffer is cut down to that, so the result
// carries no slack.
std::string Compress(const std::string& bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                static_cast<uLong>(bytes.size()), Z_BEST_SPEED) != Z_OK)
    throw std::runtime_error("bdae writer: compress failed");
  out.resize(size);
  return out;
}

// Fills an on-demand record for a chunk already laid out.
void FillRecord(std::string& bytes, size_t at, const Written::Chunk& chunk) {
  // The position at 8 is counted from the start of the file. The size at 16 is the unpacked one,
  // relocation table included, and the word at 20 is the packed size for a zlib chunk but 0 for a
  // plain one. The chunk must therefore have its final position and stored size before this is
  // called.
  PokeValue<int16_t>(bytes, at + 4, chunk.relocations);
  PokeValue<uint32_t>(bytes, at + 8, chunk.position);
  PokeValue<uint32_t>(bytes, at + 16, chunk.size);
  PokeValue<uint32_t>(bytes, at + 20, chunk.zlib ? chunk.stored : 0);
}

}  // namespace

// ---------------------------------------------------------------------------
// ChunkWriter

void ChunkWriter::put8(uint32_t at, uint8_t value) { PokeValue(mPayload, at, value); }
void ChunkWriter::put16(uint32_t at, uint16_t value) { PokeValue(mPayload, at, value); }
void ChunkWriter::put32(uint32_t at, uint32_t value) { PokeValue(mPayload, at, value); }
void ChunkWriter::putF32(uint32_t at, float value) { PokeValue(mPayload, at, value); }
void ChunkWriter::put64(uint32_t at, uint64_t value) { PokeValue(mPayload, at, value); }
// Like the other put methods this overwrites part of the existing payload and does not extend it.
// Variable data such as strings is appended through payload() instead.
void ChunkWriter::putBytes(uint32_t at, const std::string& bytes) { Poke(mPayload, at, bytes.data(), bytes.size()); }

// Stores the distance from the field to the target in 64 bits and notes the field, so that
// ImageWriter::finish() gives it an entry in the chunk's relocation table. A field at 72 with its
// target at 200 holds 128.
void ChunkWriter::pointer(uint32_t field, uint32_t target) {
  put64(field, static_cast<uint64_t>(static_cast<int64_t>(target) - static_cast<int64_t>(field)));
  mPointers.push_back(field);
}

// The 32-bit counterpart of pointer(): the distance is also measured from the field, but the field
// is not noted and gets no relocation entry. A target in front of the field gives a negative
// distance in two's complement.
void ChunkWriter::reference(uint32_t field, uint32_t target) {
  put32(field, static_cast<uint32_t>(static_cast<int32_t>(target) - static_cast<int32_t>(field)));
}

// Writes a count and, four bytes on, a distance measured from that second word rather than from
// the count. With field 88, two entries and first at 200, 88 holds 2 and 92 holds 108. An empty
// array gets distance 0, whatever first is.
void ChunkWriter::array(uint32_t field, uint32_t count, uint32_t first) {
  put32(field, count);
  put32(field + 4, count ? static_cast<uint32_t>(static_cast<int32_t>(first) - static_cast<int32_t>(field + 4)) : 0);
}

// The chunk's place in the file is not known yet, so the record is only noted, and finish() fills
// it. The zero written at 24 makes a record that does not fit the payload throw here instead of
// during finish().
void ChunkWriter::onDemand(uint32_t at, int chunk) {
  put32(at + 24, 0);
  mRecords.emplace_back(at, chunk);
}

// ---------------------------------------------------------------------------
// ImageWriter

Place ImageWriter::block(uint32_t size, uint32_t align) {
  // Accepts 1, 2, 4 and 8. A power of two shares no bit with the number below it, whereas 6 & 5 is
  // 4, so 6 is refused.
  if (align == 0 || align > 8 || (align & (align - 1))) throw std::invalid_argument("bdae writer: alignment");
  mBlocks.push_back({std::string(size, '\0'), align});
  // Callers get a block index and an offset, not a file position, because positions depend on the
  // strings and on the number of pointers, both of which may still grow until finish().
  return {static_cast<int>(mBlocks.size() - 1), 0};
}

// The offset is checked against the block's size by Poke(), while the block index is used as it
// is, so the Place has to come from block() or be derived from such a Place. A default Place must
// not be written to.
void ImageWriter::put8(Place at, uint8_t value) { PokeValue(mBlocks[at.block].bytes, at.offset, value); }
void ImageWriter::put16(Place at, uint16_t value) { PokeValue(mBlocks[at.block].bytes, at.offset, value); }
void ImageWriter::put32(Place at, uint32_t value) { PokeValue(mBlocks[at.block].bytes, at.offset, value); }
void ImageWriter::putF32(Place at, float value) { PokeValue(mBlocks[at.block].bytes, at.offset, value); }
void ImageWriter::put64(Place at, uint64_t value) { PokeValue(mBlocks[at.block].bytes, at.offset, value); }

// Only noted here. finish() writes the target as an absolute address, base offset included, and
// adds the field to the relocation table; reference() is the form for relative fields without an
// entry.
void ImageWriter::pointer(Place field, Place target) { mPointers.push_back({field, target}); }

// The target Place stays empty: finish() looks at the shared offset first and adds it to
// format::kSharedBase instead of this document's own base. The field still gets a relocation
// entry.
void ImageWriter::pointerToShared(Place field, uint32_t sharedFileOffset) {
  SField pointer{field, {}};
  pointer.shared = sharedFileOffset;
  mPointers.push_back(pointer);
}

// Equal texts share one string record. Asking for "a", "b" and "a" stores two strings with indices
// 0 and 1 and three pointers, the last of them to index 0 again. The index put in the map is the
// list's size before the push, so the two must be updated together.
void ImageWriter::text(Place field, const std::string& text) {
  SField pointer{field, {}};
  const auto [known, added] = mTextIndex.try_emplace(text, static_cast<int>(mTexts.size()));
  if (added) mTexts.push_back(text);
  pointer.text = known->second;
  mPointers.push_back(pointer);
}

// The distance is worked out in finish(), once both blocks have a position. The target may
// therefore be in a block made earlier or later than the field's.
void ImageWriter::reference(Place field, Place target) { mReferences.push_back({field, target, false}); }

// The count is written at once, the distance at field + 4 later. For an empty array that word
// keeps the zero the block was filled with, so callers may pass a default Place as first.
void ImageWriter::array(Place field, uint32_t count, Place first) {
  put32(field, count);
  if (count) mReferences.push_back({field.at(4), first, true});
}

// finish() tells the two kinds of record apart by the chunk index: zero or more means a chunk of
// the dynamic part. The index is looked up there with a range check, so a wrong one throws at that
// point.
void ImageWriter::onDemand(Place record, int chunk) {
  SRecord entry;
  entry.record = record;
  entry.chunk = chunk;
  mRecords.push_back(entry);
}

// For data that lies in a block of the document itself. The chunk index is left at its default, so
// that finish() takes its embedded branch and writes a distance and a size instead of a chunk's
// position.
void ImageWriter::onDemandEmbedded(Place record, Place data, uint32_t size) {
  SRecord entry;
  entry.record = record;
  entry.data = data;
  entry.size = size;
  mRecords.push_back(entry);
}

// Inner chunks have to be made first: a mesh using vertex chunk 0 and index chunk 1 becomes chunk
// 2. finish() lays the chunks out in this order and fills a record from a chunk that already has
// its position. The check also rules out a chunk that names itself.
int ImageWriter::chunk(const ChunkWriter& contents, bool zlib) {
  for (const auto& [at, index] : contents.records())
    if (index < 0 || index >= static_cast<int>(mChunks.size()))
      throw std::invalid_argument("bdae writer: a chunk's record names a chunk not made before it");
  mChunks.push_back({contents, zlib});
  return static_cast<int>(mChunks.size() - 1);
}

// The steps depend on each other: the data part is laid out first, the number of pointers gives
// the table's length, that turns data offsets into file offsets, and only then can chunks,
// records, references and pointers be resolved. All patching is done on local copies, so the
// stored blocks keep their contents.
std::string ImageWriter::finish(Written* written) const {
  Written out;
  // Data: the linked-file name record, the strings, then the blocks (or the
  // strings, the blocks, then the name record).
  std::string data;
  // An offset within data at this stage; the table's length is added to it further down.
  uint32_t nameRecord = 0;
  const auto appendNameRecord = [&] {
    Align(data, 4);
    nameRecord = static_cast<uint32_t>(data.size());
    // Without a linked name the record is still there as a zero length, so the header's offset to
    // it has a target. With a name the length counts the closing zero, so "ab" gives 3, unlike the
    // string records, which leave it out.
    data.append(4, '\0');
    if (mLinkedName.empty()) return;
    PokeValue<uint32_t>(data, nameRecord, static_cast<uint32_t>(mLinkedName.size() + 1));
    data += mLinkedName;
    data += '\0';
    Align(data, 4);
  };
  if (!mStringsFirst) appendNameRecord();
  // Zero when the strings come first; otherwise the strings start right behind the name record.
  const auto stringArea = static_cast<uint32_t>(data.size());
  std::vector<uint32_t> textAt;
  for (const std::string& text : mTexts) textAt.push_back(AppendString(data, text));
  std::vector<uint32_t> blockAt;
  // The padding counts from the start of the data part. It carries over to the file as long as the
  // header size is a multiple of 8, because the table in between adds 8 bytes an entry.
  for (const SBlock& block : mBlocks) {
    Align(data, block.align);
    blockAt.push_back(static_cast<uint32_t>(data.size()));
    data += block.bytes;
  }
  if (mStringsFirst) appendNameRecord();

  // The three extra entries are for the header's own pointer fields. A document with 5 pointers
  // gets 8 entries, 64 bytes of table. The count must be fixed here, before any field is resolved,
  // since every file offset depends on it.
  out.relocationCount = static_cast<uint32_t>(3 + mPointers.size());
  out.tableEnd = format::kHeaderSize + 8 * out.relocationCount;
  // fileOffset gives the place as seen in the finished file, and dataAt the index into the data
  // string where it is patched. Both look the block up with a range check, so a default Place, for
  // instance a root that was not set, throws.
  const auto fileOffset = [&](Place place) { return out.tableEnd + blockAt.at(place.block) + place.offset; };
  const auto dataAt = [&](Place place) { return blockAt.at(place.block) + place.offset; };
  for (uint32_t at : blockAt) out.blocks.push_back(out.tableEnd + at);
  for (uint32_t at : textAt) out.texts.push_back(out.tableEnd + at);
  out.nameRecord = out.tableEnd + nameRecord;
  out.stringArea = out.tableEnd + stringArea;
  out.root = fileOffset(mRoot);
  // The chunks follow the data without padding, so data must not change its length from here on;
  // the later steps only overwrite bytes in it.
  out.dynamicStart = out.tableEnd + static_cast<uint32_t>(data.size());

  // Chunks, in order: a chunk's records name chunks laid out before it.
  std::string dynamic;
  // Works on a copy of the payload. The records inside it are filled before the table is put in
  // front and before compression, since afterwards their bytes could no longer be reached at these
  // offsets.
  for (const SChunk& chunk : mChunks) {
    std::string payload = chunk.contents.payload();
    for (const auto& [at, index] : chunk.contents.records()) FillRecord(payload, at, out.chunks.at(index));
    const auto count = static_cast<uint32_t>(chunk.contents.pointers().size());
    std::string full;
    // Entry i lies at 8 * i and its field at 8 * count plus the field's payload offset; the
    // difference is stored. With fields at 72 and 176 the table takes 16 bytes, and the entries
    // are 16 + 72 - 0 = 88 and 16 + 176 - 8 = 184.
    for (uint32_t i = 0; i < count; ++i) {
      // Measured from the entry, as if the table lay in front of the payload.
      const uint64_t entry = 8ull * count + chunk.contents.pointers()[i] - 8ull * i;
      full.append(8, '\0');
      PokeValue<uint64_t>(full, full.size() - 8, entry);
    }
    full += payload;
    Written::Chunk info;
    // The unpacked size includes the table, so it differs from the payload's size by 8 bytes for
    // each pointer. The stored size equals it unless the chunk is compressed.
    info.size = static_cast<uint32_t>(full.size());
    info.zlib = chunk.zlib;
    info.relocations = static_cast<int16_t>(count);
    const std::string stored = chunk.zlib ? Compress(full) : full;
    info.stored = static_cast<uint32_t>(stored.size());
    // Taken before the chunk is appended, so it names the chunk's first byte in the file. Adding
    // the chunk to out.chunks afterwards is what lets the chunks that follow refer to it.
    info.position = out.dynamicStart + static_cast<uint32_t>(dynamic.size());
    dynamic += stored;
    out.chunks.push_back(info);
  }
  out.fileSize = out.dynamicStart + static_cast<uint32_t>(dynamic.size());

  for (const SRecord& record : mRecords) {
    if (record.chunk >= 0) {
      FillRecord(data, dataAt(record.record), out.chunks.at(record.chunk));
    } else {
      // An embedded record holds a distance measured from its own field at 8, not a file position.
      // For a record at file offset 400 with its data at 500 the field lies at 408 and holds 92.
      // The size goes to 16, where the chunk form has it too.
      const uint32_t field = fileOffset(record.record.at(8));
      PokeValue<int32_t>(data, dataAt(record.record) + 8,
                         static_cast<int32_t>(fileOffset(record.data)) - static_cast<int32_t>(field));
      PokeValue<uint32_t>(data, dataAt(record.record) + 16, record.size);
    }
  }
  // Both ends are in the data part, so the table's length cancels out and the distance would be
  // the same in data offsets. Targets in front of their field give a negative number.
  for (const SReference& reference : mReferences) {
    const auto distance = static_cast<int32_t>(fileOffset(reference.target)) -
                          static_cast<int32_t>(fileOffset(reference.field));
    PokeValue<int32_t>(data, dataAt(reference.field), distance);
  }

  std::string table;
  // An entry names the field to relocate, not its target, as an absolute address with the
  // document's base added. It takes 8 bytes, which the size of the table worked out above relies
  // on.
  const auto addEntry = [&](uint32_t fileOffsetOfField) {
    table.append(8, '\0');
    PokeValue<uint64_t>(table, table.size() - 8, uint64_t{mBase} + fileOffsetOfField);
  };
  // These are the header's pointers to the table, the strings and the root, written with the base
  // added below. They need entries of their own because they are not in mPointers.
  addEntry(24);
  addEntry(32);
  addEntry(40);
  // Only each field's low word is written: text fields may lie 4 bytes apart.
  for (const SField& pointer : mPointers) {
    // A text index is looked at first, then a shared offset, and the target Place is used only if
    // neither is set. With a base of 4096, a string whose first character is at file offset 300 is
    // stored as 4396.
    uint32_t value;
    if (pointer.text >= 0)
      value = mBase + out.texts[pointer.text];
    else if (pointer.shared >= 0)
      value = format::kSharedBase + static_cast<uint32_t>(pointer.shared);
    else
      value = mBase + fileOffset(pointer.target);
    PokeValue<uint32_t>(data, dataAt(pointer.field), value);
    // The field's file offset is also handed out through Written, so a test can find each pointer
    // in the bytes without parsing the table.
    out.pointerFields.push_back(fileOffset(pointer.field));
    addEntry(fileOffset(pointer.field));
  }

  // Zero-filled, so header words not set below read as 0. The three fields at 24, 32 and 40 carry
  // the base because they are in the relocation table; the sizes and the name record's offset at
  // 48 do not.
  std::string header(format::kHeaderSize, '\0');
  std::memcpy(header.data(), "BRES", 4);
  PokeValue<uint32_t>(header, 8, format::kHeaderSize);
  PokeValue<uint32_t>(header, 12, out.fileSize);
  PokeValue<uint32_t>(header, 16, out.relocationCount);
  PokeValue<uint32_t>(header, 20, mBase);
  PokeValue<uint32_t>(header, 24, mBase + format::kHeaderSize);
  PokeValue<uint32_t>(header, 32, mBase + out.stringArea);
  PokeValue<uint32_t>(header, 40, mBase + out.root);
  PokeValue<uint32_t>(header, 48, out.nameRecord);
  PokeValue<uint32_t>(header, 56, static_cast<uint32_t>(dynamic.size()));

  if (written) *written = out;
  // The order has to match the offsets used above: header and table together end at tableEnd, and
  // the data then ends at dynamicStart.
  return header + table + data + dynamic;
}

// ---------------------------------------------------------------------------
// DocumentWriter

DocumentWriter::DocumentWriter(const std::string& version, uint32_t baseOffset) : mImage(baseOffset) {
  // The root is the first block and the version the first string. The root's library fields stay
  // zero until library() or one of the table methods fills them.
  mRoot = mImage.block(format::kRootSize);
  mImage.setRoot(mRoot);
  mImage.text(mRoot.at(format::kRootVersion), version);
}

// Each level is a block of fixed-size records reached through an array field in the level above:
// sets, then their libraries, controllers and packages, then the entries of each package. A list
// that is empty leaves count and distance zero in its owner.
void DocumentWriter::packageSets(const std::vector<PackageSet>& sets) {
  // Without sets this is a default Place, which is harmless only because the loop below then does
  // not run.
  const Place first = library(format::kRootPackageSets, static_cast<uint32_t>(sets.size()), format::kPackageSetSize);
  for (uint32_t s = 0; s < sets.size(); ++s) {
    const PackageSet& set = sets[s];
    const Place record = entry(first, s, format::kPackageSetSize);
    mImage.text(record, set.name);
    if (!set.libraries.empty()) {
      const Place libraries = mImage.block(static_cast<uint32_t>(set.libraries.size()) * format::kPackageLibrarySize);
      mImage.array(record.at(20), static_cast<uint32_t>(set.libraries.size()), libraries);
      for (uint32_t i = 0; i < set.libraries.size(); ++i)
        mImage.text(entry(libraries, i, format::kPackageLibrarySize), set.libraries[i]);
    }
    if (!set.controllers.empty()) {
      const Place descriptors =
          mImage.block(static_cast<uint32_t>(set.controllers.size()) * format::kParametricDescriptorSize);
      mImage.array(record.at(36), static_cast<uint32_t>(set.controllers.size()), descriptors);
      for (uint32_t c = 0; c < set.controllers.size(); ++c) {
        const ParametricController& controller = set.controllers[c];
        const Place at = entry(descriptors, c, format::kParametricDescriptorSize);
        mImage.text(at, controller.name);
        mImage.put32(at.at(8), static_cast<uint32_t>(controller.type));
        // The callback gets the writer and the place of the field at 12, so it can make a block
        // for this type of controller and point the field there. Without a callback the field
        // stays zero.
        if (controller.data) controller.data(mImage, at.at(12));
        mImage.text(at.at(16), controller.package);
      }
    }
    // Skips the rest of this set, so lists that do not depend on packages have to be written above
    // this line.
    if (set.packages.empty()) continue;
    const Place packages = mImage.block(static_cast<uint32_t>(set.packages.size()) * format::kPackageRecordSize);
    mImage.array(record.at(28), static_cast<uint32_t>(set.packages.size()), packages);
    for (uint32_t p = 0; p < set.packages.size(); ++p) {
      const Package& package = set.packages[p];
      const Place at = entry(packages, p, format::kPackageRecordSize);
      mImage.text(at, package.name);
      // Written even if empty: a package without a parent gets a pointer to an empty string here,
      // not a zero field.
      mImage.text(at.at(8), package.parent);
      if (package.entries.empty()) continue;
      const Place entries = mImage.block(static_cast<uint32_t>(package.entries.size()) * format::kPackageEntrySize);
      mImage.array(at.at(16), static_cast<uint32_t>(package.entries.size()), entries);
      for (uint32_t e = 0; e < package.entries.size(); ++e) {
        const Place field = entry(entries, e, format::kPackageEntrySize);
        mImage.text(field, package.entries[e].animation);
        mImage.text(field.at(8), package.entries[e].bdae);
        mImage.text(field.at(16), package.entries[e].clip);
      }
    }
  }
}

// Reserves the entries of one library and links them from the root. A count of zero makes no block
// and returns a default Place, from which no entry may be taken. Callers fill the entries by index
// with entry().
Place DocumentWriter::library(uint32_t rootField, uint32_t count, uint32_t entrySize) {
  if (count == 0) return {};
  const Place first = mImage.block(count * entrySize);
  mImage.array(mRoot.at(rootField), count, first);
  return first;
}

// The id at 0 and the name at 4 lie just 4 bytes apart, which works because finish() writes only
// the low word of a pointer. The word at 16 is 0 for a mesh and 1 otherwise.
void DocumentWriter::geometry(Place entry, const std::string& id, const std::string& name, int meshChunk,
                              bool mesh) {
  mImage.text(entry.at(0), id);
  mImage.text(entry.at(4), name);
  mImage.put32(entry.at(16), mesh ? 0 : 1);
  // The on-demand record lives in its own block and the entry refers to it. A negative chunk index
  // leaves the reference zero, which gives a geometry without mesh data.
  if (meshChunk >= 0) {
    const Place record = mImage.block(format::kOnDemandSize);
    mImage.onDemand(record, meshChunk);
    mImage.reference(entry.at(20), record);
  }
}

// The type decides what the record's chunk holds: Morph() passes 1 with a morph chunk.
// LodSelector() does not come through here, because it keeps its description in the document
// instead of a chunk.
void DocumentWriter::controller(Place entry, int32_t type, const std::string& id, const std::string& name,
                                int dataChunk) {
  mImage.put32(entry.at(0), static_cast<uint32_t>(type));
  mImage.text(entry.at(8), id);
  mImage.text(entry.at(12), name);
  if (dataChunk >= 0) {
    const Place record = mImage.block(format::kOnDemandSize);
    mImage.onDemand(record, dataChunk);
    mImage.reference(entry.at(16), record);
  }
}

// An empty file or URL leaves its field zero instead of pointing at an empty string, so the two
// cases stay distinct in the document. The id is written in either case. The effect is stored as a
// signed index, so -1 becomes 0xFFFFFFFF.
void DocumentWriter::material(Place entry, const std::string& id, int32_t effect, const std::string& effectFile,
                              const std::string& effectUrl) {
  mImage.text(entry.at(0), id);
  if (!effectFile.empty()) mImage.text(entry.at(16), effectFile);
  if (!effectUrl.empty()) mImage.text(entry.at(24), effectUrl);
  mImage.put32(entry.at(40), static_cast<uint32_t>(effect));
}

void DocumentWriter::effect(Place entry, const std::string& id) { mImage.text(entry.at(0), id); }

void DocumentWriter::imageEntry(Place entry, const std::string& id, const std::string& path) {
  mImage.text(entry.at(0), id);
  mImage.text(entry.at(16), path);
}

// For entry kinds that need no more than an id; the caller gives its offset, since the position of
// the id differs between libraries.
void DocumentWriter::idEntry(Place entry, const std::string& id, uint32_t idOffset) {
  mImage.text(entry.at(idOffset), id);
}

// The record has three tables, for files, clips and controllers, each a count and a distance, and
// each made by the lambda below. The ids and names are written even when empty.
Place DocumentWriter::animationPackage(const AnimationPackage& package) {
  const Place record = mImage.block(52);
  mImage.text(record.at(0), package.id);
  mImage.text(record.at(4), package.name);
  mImage.put32(record.at(8), static_cast<uint32_t>(package.setValue));
  // Makes room for the entries really given, then lets a non-negative written value replace the
  // stored count. Two files with a written count of 5 give a table of two entries that claims
  // five, which lets a test describe a wrong count. The replacement has to follow array(), which
  // stores the real count.
  const auto table = [&](uint32_t field, size_t count, int64_t written, uint32_t entrySize) {
    const uint32_t n = static_cast<uint32_t>(count);
    const Place first = n ? mImage.block(n * entrySize) : Place{};
    mImage.array(record.at(field), n, first);
    if (written >= 0) {
      mImage.put32(record.at(field), static_cast<uint32_t>(written));
      // A count with no entries still needs somewhere to point.
      if (!n && written) mImage.reference(record.at(field + 4), record);
    }
    return first;
  };
  const Place files = table(20, package.files.size(), package.fileCount, 24);
  // A file with an empty name keeps its entry but has a zero name field, so the indices of the
  // files after it do not move.
  for (size_t i = 0; i < package.files.size(); ++i)
    if (!package.files[i].empty()) mImage.text(files.at(static_cast<uint32_t>(i) * 24 + 8), package.files[i]);
  const Place clips = table(28, package.clips.size(), package.clipCount, 24);
  for (size_t i = 0; i < package.clips.size(); ++i) {
    const Place clip = clips.at(static_cast<uint32_t>(i) * 24);
    mImage.text(clip, package.clips[i].id);
    mImage.text(clip.at(4), package.clips[i].name);
    if (!package.clips[i].base.empty()) mImage.text(clip.at(8), package.clips[i].base);
  }
  // The -1 means that the count of controllers is not replaced.
  const Place controllers = table(44, package.controllers.size(), -1, 16);
  for (size_t i = 0; i < package.controllers.size(); ++i)
  {
    mImage.put32(controllers.at(static_cast<uint32_t>(i) * 16 + 8),
                 static_cast<uint32_t>(package.controllers[i]));
    // The list of callbacks may be shorter than the list of controllers, and single callbacks may
    // be empty; in both cases the data field at 12 stays zero.
    if (i < package.controllerData.size() && package.controllerData[i])
      package.controllerData[i](mImage, controllers.at(static_cast<uint32_t>(i) * 16 + 12));
  }
  return record;
}

// Returns the scene's top-level nodes for the caller to fill through node(). With no nodes the
// result is a default Place and the entry's array stays zero.
Place DocumentWriter::visualScene(Place entry, const std::string& id, uint32_t nodeCount) {
  mImage.text(entry.at(0), id);
  if (nodeCount == 0) return {};
  const Place nodes = mImage.block(nodeCount * format::kNodeSize);
  mImage.array(entry.at(16), nodeCount, nodes);
  return nodes;
}

// Besides the texts this gives the node its neutral values: 1 for the rotation's w, three ones at
// 52, 56 and 60, and 1 at 64. Without them the zero fill would stand for a rotation of length
// zero. Name and properties are left zero when empty.
void DocumentWriter::node(Place node, const std::string& id, const std::string& name,
                          const std::string& objectProperties) {
  mImage.text(node.at(0), id);
  if (!name.empty()) mImage.text(node.at(8), name);
  if (!objectProperties.empty()) mImage.text(node.at(16), objectProperties);
  mImage.putF32(node.at(48), 1.0f);  // rotation w
  for (uint32_t axis = 0; axis < 3; ++axis) mImage.putF32(node.at(52 + 4 * axis), 1.0f);
  mImage.put32(node.at(64), 1);
}

// The children form one consecutive block, so all of them must be asked for in one call. A second
// call for the same node would replace the first list, because finish() writes the references in
// order and the later one wins.
Place DocumentWriter::children(Place node, uint32_t count) {
  const Place first = mImage.block(count * format::kNodeSize);
  mImage.array(node.at(68), count, first);
  return first;
}

Place DocumentWriter::instances(Place node, uint32_t count) {
  const Place first = mImage.block(count * format::kInstanceSize);
  mImage.array(node.at(76), count, first);
  return first;
}

// An instance is a kind and a reference at 4; what the record holds depends on the kind. The
// record is made by the caller, for example with urlRecord() or GeometryInstance().
void DocumentWriter::instance(Place instance, int32_t kind, Place record) {
  mImage.put32(instance, static_cast<uint32_t>(kind));
  mImage.reference(instance.at(4), record);
}

// The size is that of the whole record, which may go on behind the URL; the caller writes the
// rest. It must reach past the pointer at 8. The file at 0 is left zero when empty, while the URL
// is written in any case.
Place DocumentWriter::urlRecord(uint32_t size, const std::string& url, const std::string& file) {
  const Place record = mImage.block(size);
  if (!file.empty()) mImage.text(record.at(0), file);
  mImage.text(record.at(8), url);
  return record;
}

void DocumentWriter::channels(const std::vector<std::string>& ids) {
  const Place first = library(format::kRootChannels, static_cast<uint32_t>(ids.size()), format::kChannelSize);
  for (uint32_t i = 0; i < ids.size(); ++i) mImage.text(entry(first, i, format::kChannelSize), ids[i]);
}

// Each channel gets an array of samplers at 8 and a reference to its target at 20. The blocks for
// default values at 32 and for encoding at 36 are made only when asked for, and otherwise the
// references stay zero.
void DocumentWriter::channelRecords(const std::vector<ChannelRecord>& channels) {
  const Place first =
      library(format::kRootChannels, static_cast<uint32_t>(channels.size()), format::kChannelSize);
  const auto floats = [this](const std::vector<float>& values) {
    // One float more than needed keeps the block from being empty, so the reference to an empty
    // list still has bytes of its own to point at.
    const Place at = mImage.block(static_cast<uint32_t>(values.size()) * 4 + 4, 4);
    for (uint32_t i = 0; i < values.size(); ++i) mImage.putF32(at.at(4 * i), values[i]);
    return at;
  };
  for (uint32_t i = 0; i < channels.size(); ++i) {
    const ChannelRecord& c = channels[i];
    const Place channel = entry(first, i, format::kChannelSize);
    mImage.text(channel, c.id);
    // The sampler fields held directly in the channel record form sampler 0, and the extra ones
    // follow, so every channel has at least one sampler. A channel with two extra samplers gets an
    // array of three.
    std::vector<SamplerRecord> samplers = {{c.code, c.timeSource, c.valueSource, c.interpolation, c.timeType,
                                            c.valueType, c.componentsPerKey, c.byteOffset, c.stride}};
    samplers.insert(samplers.end(), c.samplers.begin(), c.samplers.end());
    const Place first = mImage.block(32 * static_cast<uint32_t>(samplers.size()), 4);
    mImage.array(channel.at(8), static_cast<uint32_t>(samplers.size()), first);
    for (uint32_t s = 0; s < samplers.size(); ++s) {
      const SamplerRecord& r = samplers[s];
      // A sampler takes 32 bytes: seven words at 0 to 24, then two 16-bit values at 28 and 30. The
      // size in the block() call above and this step have to agree.
      const Place sampler = first.at(32 * s);
      mImage.put32(sampler, r.interpolation);
      mImage.put32(sampler.at(4), r.timeType);
      mImage.put32(sampler.at(8), r.code);
      mImage.put32(sampler.at(12), r.timeSource);
      mImage.put32(sampler.at(16), r.valueType);
      mImage.put32(sampler.at(20), r.componentsPerKey);
      mImage.put32(sampler.at(24), r.valueSource);
      mImage.put16(sampler.at(28), r.byteOffset);
      mImage.put16(sampler.at(30), r.stride);
    }
    const Place target = mImage.block(24);
    mImage.reference(channel.at(20), target);
    mImage.text(target, c.target);
    mImage.put32(target.at(8), static_cast<uint32_t>(c.kind));
    // The field at 16 has two forms: for these kinds it is a pointer to the parameter's name, for
    // the others a single byte. Only one of them is written, since they share the same bytes.
    if (c.kind >= 118 && c.kind <= 123)
      mImage.text(target.at(16), c.parameter);
    else
      mImage.put8(target.at(16), c.subId);
    // Mask and count are written as given and are not derived from the default bytes, so they may
    // disagree with them if a test wants that. The data block has 4 spare bytes, which also covers
    // empty data.
    if (c.defaulted) {
      const Place defaults = mImage.block(12, 4);
      mImage.reference(channel.at(32), defaults);
      mImage.put32(defaults, c.mask);
      mImage.put32(defaults.at(4), c.count);
      const Place data = mImage.block(static_cast<uint32_t>(c.defaultBytes.size()) + 4, 4);
      for (uint32_t b = 0; b < c.defaultBytes.size(); ++b) mImage.put8(data.at(b), static_cast<uint8_t>(c.defaultBytes[b]));
      mImage.reference(defaults.at(8), data);
    }
    if (c.encoded) {
      const Place encoding = mImage.block(12, 4);
      mImage.reference(channel.at(36), encoding);
      mImage.put32(encoding, c.encodingWord);
      mImage.reference(encoding.at(4), floats(c.scale));
      mImage.reference(encoding.at(8), floats(c.offset));
    }
  }
}

// Builds a table of its own outside the image, for use as a chunk's bytes: count, distance to the
// entries, a size and a distance for each source, then the data. The values are written byte by
// byte, lowest first, so the result does not depend on the machine.
std::string DocumentWriter::keyTable(const std::vector<std::string>& sources) {
  const auto put32 = [](std::string& bytes, uint32_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
  };
  const uint32_t count = static_cast<uint32_t>(sources.size());
  std::string bytes(8 + 8 * count, '\0');
  put32(bytes, 0, count);
  put32(bytes, 4, 4);  // the entries follow the offset field's end
  // With sources of 5 and 2 bytes the table takes 24 bytes. Source 0 then starts at 24 and its
  // distance field at 12 holds 12. The data ends at 29 and is padded to 32, so source 1 starts
  // there and its field at 20 also holds 12.
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t data = static_cast<uint32_t>(bytes.size());
    const uint32_t field = 8 + 8 * i + 4;
    put32(bytes, 8 + 8 * i, static_cast<uint32_t>(sources[i].size()));
    put32(bytes, field, data - field);
    bytes += sources[i];
    bytes.resize((bytes.size() + 3) & ~size_t{3}, '\0');
  }
  return bytes;
}

// The root refers to a small header with count and distance, and that leads to the clips. The list
// of chunks may be shorter than the keys or hold negative indices: such a clip keeps its key but
// has an on-demand record of zeros.
void DocumentWriter::clipTable(const std::vector<int32_t>& keys, const std::vector<int>& chunks) {
  const Place header = mImage.block(8);
  const Place first = mImage.block(static_cast<uint32_t>(keys.size()) * format::kClipSize);
  mImage.array(header, static_cast<uint32_t>(keys.size()), first);
  mImage.reference(mRoot.at(format::kRootClipTable), header);
  for (uint32_t i = 0; i < keys.size(); ++i) {
    const Place clip = entry(first, i, format::kClipSize);
    mImage.put32(clip, static_cast<uint32_t>(keys[i]));
    if (i < chunks.size() && chunks[i] >= 0) mImage.onDemand(clip.at(8), chunks[i]);
  }
}

// The same table with the clip data in blocks of the document instead of chunks. Every key needs
// its data here: at() throws when there are fewer data strings than keys.
void DocumentWriter::clipTableEmbedded(const std::vector<int32_t>& keys, const std::vector<std::string>& datas) {
  const Place header = mImage.block(8);
  const Place first = mImage.block(static_cast<uint32_t>(keys.size()) * format::kClipSize);
  mImage.array(header, static_cast<uint32_t>(keys.size()), first);
  mImage.reference(mRoot.at(format::kRootClipTable), header);
  for (uint32_t i = 0; i < keys.size(); ++i) {
    const Place clip = entry(first, i, format::kClipSize);
    mImage.put32(clip, static_cast<uint32_t>(keys[i]));
    const std::string& bytes = datas.at(i);
    const Place data = mImage.block(static_cast<uint32_t>(bytes.size()), 4);
    // Replaces the zero fill with the same number of bytes, so the block's size and the size put
    // in the record agree.
    mImage.bytes(data.block) = bytes;
    mImage.onDemandEmbedded(clip.at(8), data, static_cast<uint32_t>(bytes.size()));
  }
}

void DocumentWriter::animationFlags(uint32_t flags) { mImage.put32(mRoot.at(format::kRootAnimationFlags), flags); }

// The header itself has a fixed size; segments and events are optional and reached from the fields
// at 20 and 16, which stay zero without them. The root refers to the finished header at the end.
void DocumentWriter::clipHeader(const ClipHeader& header) {
  const Place at = mImage.block(format::kClipHeaderSize, 4);
  mImage.put32(at, header.flags);
  mImage.put32(at.at(4), header.sharedKeyTimes ? 1u : 0u);
  mImage.put32(at.at(8), static_cast<uint32_t>(header.start));
  mImage.put32(at.at(12), static_cast<uint32_t>(header.end));
  if (!header.segments.empty()) {
    const uint32_t count = static_cast<uint32_t>(header.segments.size());
    const Place first = mImage.block(count * 24, 4);
    // A segment takes 24 bytes: the name at 0, the start and end at 8 and 12, and the value at 16.
    for (uint32_t i = 0; i < count; ++i) {
      const Segment& segment = header.segments[i];
      const Place record = first.at(24 * i);
      mImage.text(record, segment.name);
      mImage.put32(record.at(8), static_cast<uint32_t>(segment.start));
      mImage.put32(record.at(12), static_cast<uint32_t>(segment.end));
      mImage.putF32(record.at(16), segment.value);
    }
    mImage.array(at.at(20), count, first);
  }
  if (!header.events.empty()) {
    // Encoding 4 (milliseconds), the keys at 8, the per-key lists at 16.
    const uint32_t count = static_cast<uint32_t>(header.events.size());
    const Place track = mImage.block(24, 4);
    mImage.put32(track, 4);
    const Place keys = mImage.block(count * 4, 4);
    const Place lists = mImage.block(count * 8, 4);
    mImage.array(track.at(8), count, keys);
    mImage.array(track.at(16), count, lists);
    // Keys and lists are parallel arrays, so key k belongs to list k. A key without names still
    // has its time written and keeps an empty list, which holds the later indices in step. Each
    // list is a count and a distance, 8 bytes.
    for (uint32_t k = 0; k < count; ++k) {
      const auto& [time, names] = header.events[k];
      mImage.put32(keys.at(4 * k), static_cast<uint32_t>(time));
      if (names.empty()) continue;
      const Place entries = mImage.block(static_cast<uint32_t>(names.size()) * 8);
      for (uint32_t e = 0; e < names.size(); ++e) mImage.text(entries.at(8 * e), names[e]);
      mImage.array(lists.at(8 * k), static_cast<uint32_t>(names.size()), entries);
    }
    mImage.reference(at.at(16), track);
  }
  mImage.reference(mRoot.at(format::kRootClipHeader), at);
}

// Without anchors only the node's URL is written, and the array at 8 keeps count zero.
void DocumentWriter::nodeBinding(Place entry, const std::string& nodeUrl, const std::vector<Anchor>& anchors) {
  mImage.text(entry.at(0), nodeUrl);
  if (anchors.empty()) return;
  const Place first = mImage.block(static_cast<uint32_t>(anchors.size()) * format::kAnchorSize);
  mImage.array(entry.at(8), static_cast<uint32_t>(anchors.size()), first);
  for (uint32_t i = 0; i < anchors.size(); ++i) {
    const Place anchor = first.at(i * format::kAnchorSize);
    mImage.text(anchor, anchors[i].url);
    mImage.putF32(anchor.at(8), anchors[i].weight);
    mImage.put32(anchor.at(12), anchors[i].flag);
  }
}

// The bytes become the payload as they are. No pointers are noted, so the chunk has no relocation
// table and its full size equals the length of the bytes.
int DocumentWriter::rawChunk(const std::string& bytes, bool zlib) { return mImage.chunk(ChunkWriter(bytes), zlib); }

// The groups lie directly behind the fixed mesh record, which is why the payload is sized for both
// and the array starts at kMeshSize. The chunks passed in must exist already, and a negative index
// leaves that record zero.
int DocumentWriter::meshChunk(int vertexChunk, const std::vector<int>& indexChunks, bool zlib) {
  const auto groups = static_cast<uint32_t>(indexChunks.size());
  ChunkWriter mesh(format::kMeshSize + groups * format::kPrimitiveGroupSize);
  if (vertexChunk >= 0) mesh.onDemand(48, vertexChunk);
  mesh.array(88, groups, format::kMeshSize);
  const float box[6] = {-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
  for (uint32_t i = 0; i < 6; ++i) mesh.putF32(96 + 4 * i, box[i]);
  for (uint32_t g = 0; g < groups; ++g) {
    const uint32_t group = format::kMeshSize + g * format::kPrimitiveGroupSize;
    // Fills the group's eighteen source bytes, 20 to 37, with 0xFF before the first is set to 0.
    // The other way round the fill would wipe out the position source again.
    for (uint32_t source = 20; source < 38; ++source) mesh.put8(group + source, 0xFF);
    mesh.put8(group + 20, 0);  // positions from source 0
    mesh.put32(group + 44, 2);
    mesh.put32(group + 48, 3);
    if (indexChunks[g] >= 0) mesh.onDemand(group + 56, indexChunks[g]);
  }
  return mImage.chunk(mesh, zlib);
}

// The source name goes behind the fixed record. AppendString() counts from the start of its own
// area, so kSkinSize is added: for an area holding one string the first character is at kSkinSize
// + 4, after the length word.
int DocumentWriter::skinChunk(int skinningChunk, int secondChunk, const std::string& source, bool zlib) {
  ChunkWriter skin(format::kSkinSize);
  if (skinningChunk >= 0) skin.onDemand(88, skinningChunk);
  if (secondChunk >= 0) skin.onDemand(120, secondChunk);
  skin.put8(168, 1);
  std::string text;
  const uint32_t first = format::kSkinSize + AppendString(text, source);
  skin.payload() += text;
  skin.pointer(72, first);
  return mImage.chunk(skin, zlib);
}

// The payload is the fixed record, a 64-byte matrix and an 8-byte name pointer for each joint, 24
// bytes for each box, then the strings. With 2 joints and 1 box the parts start at 0, 128, 144 and
// 168 behind the fixed record.
int DocumentWriter::skinChunk(const SkinRecord& record, bool zlib) {
  const auto joints = static_cast<uint32_t>(record.joints.size());
  const auto boxes = static_cast<uint32_t>(record.jointBoxes.size());
  const uint32_t matricesAt = format::kSkinSize;
  const uint32_t jointsAt = matricesAt + 64 * joints;
  const uint32_t boxesAt = jointsAt + 8 * joints;
  const uint32_t textsAt = boxesAt + 24 * boxes;
  // The two data chunks are made before the skin chunk, as ImageWriter::chunk() only takes records
  // that name existing chunks. Empty data makes no chunk, and its record stays zero.
  const int influences = record.influences.empty() ? -1 : rawChunk(record.influences, false);
  const int second = record.secondBlock.empty() ? -1 : rawChunk(record.secondBlock, false);
  ChunkWriter skin(textsAt);
  if (joints) skin.reference(4, matricesAt);
  // Missing elements of the bind shape become 0, not those of an identity matrix, so a test that
  // needs a usable matrix has to give all sixteen.
  for (uint32_t i = 0; i < 16; ++i)
    skin.putF32(8 + 4 * i, i < record.bindShape.size() ? record.bindShape[i] : 0.0f);
  if (influences >= 0) skin.onDemand(88, influences);
  if (second >= 0) skin.onDemand(120, second);
  skin.array(80, joints, jointsAt);
  skin.array(152, boxes, boxesAt);
  skin.put8(168, record.maxInfluences);
  // Missing elements of an inverse bind matrix are taken from the identity: i % 5 is 0 for 0, 5,
  // 10 and 15, the diagonal of a 4 by 4 matrix. A joint without any matrix therefore gets a whole
  // identity.
  for (uint32_t j = 0; j < joints; ++j) {
    const std::vector<float>& m =
        j < record.inverseBindMatrices.size() ? record.inverseBindMatrices[j] : std::vector<float>{};
    for (uint32_t i = 0; i < 16; ++i)
      skin.putF32(matricesAt + 64 * j + 4 * i, i < m.size() ? m[i] : (i % 5 == 0 ? 1.0f : 0.0f));
  }
  // A box with fewer than six numbers keeps zeros in the rest, and numbers after the sixth are
  // ignored.
  for (uint32_t b = 0; b < boxes; ++b)
    for (uint32_t i = 0; i < 6 && i < record.jointBoxes[b].size(); ++i)
      skin.putF32(boxesAt + 24 * b + 4 * i, record.jointBoxes[b][i]);
  std::string text;
  // The strings are collected apart and appended in one piece, so their offsets have to be shifted
  // by textsAt. The names are kept in joint order, because the pointer at jointsAt + 8 * j must
  // lead to the name of joint j.
  const uint32_t source = textsAt + AppendString(text, record.source);
  std::vector<uint32_t> names;
  for (const std::string& joint : record.joints) names.push_back(textsAt + AppendString(text, joint));
  skin.payload() += text;
  skin.pointer(72, source);
  for (uint32_t j = 0; j < joints; ++j) skin.pointer(jointsAt + 8 * j, names[j]);
  return mImage.chunk(skin, zlib);
}

// One vertex's record: four bone bytes, then maxInfluences floats. With two influences, bones 3
// and 7 and weights 0.75 and 0.25, it is the bytes 3, 7, 0, 0 and two floats, 12 bytes. Surplus
// bones or weights are dropped and missing ones stay zero.
std::string DocumentWriter::Influence(const std::vector<uint8_t>& bones, const std::vector<float>& weights,
                                      uint8_t maxInfluences) {
  std::string bytes(4 + 4 * static_cast<size_t>(maxInfluences), '\0');
  for (size_t k = 0; k < 4 && k < bones.size(); ++k) bytes[k] = static_cast<char>(bones[k]);
  for (size_t k = 0; k < maxInfluences && k < weights.size(); ++k)
    std::memcpy(&bytes[4 + 4 * k], &weights[k], sizeof(float));
  return bytes;
}

// The short form leaves everything but the source name at the defaults of MorphRecord.
int DocumentWriter::morphChunk(const std::string& source, bool zlib) { return morphChunk(MorphRecord{source}, zlib); }

// Behind the fixed record lie the targets, 8 bytes each, then the weights, 4 bytes each, then the
// source name. With three targets the weights start 24 bytes and the name's record 36 bytes behind
// the fixed part.
int DocumentWriter::morphChunk(const MorphRecord& record, bool zlib) {
  const auto n = static_cast<uint32_t>(record.targets.size());
  const uint32_t targets = format::kMorphSize;
  const uint32_t weights = targets + 8 * n;
  ChunkWriter morph(weights + 4 * n);
  morph.put32(8, static_cast<uint32_t>(record.method));
  // A count of -1 stands for the real number of targets. Any other value is stored as given, even
  // if the arrays are longer or shorter.
  morph.put32(20, static_cast<uint32_t>(record.count == -1 ? static_cast<int32_t>(n) : record.count));
  if (n) {
    morph.reference(24, targets);
    morph.reference(32, weights);
  }
  for (uint32_t k = 0; k < n; ++k) {
    morph.put64(targets + 8 * k, static_cast<uint64_t>(record.targets[k].geometry));
    morph.putF32(weights + 4 * k, record.targets[k].weight);
  }
  std::string text;
  // The payload's size has to be read before the text is appended: it is the offset at which the
  // text area will start.
  const auto first = static_cast<uint32_t>(morph.payload().size()) + AppendString(text, record.source);
  morph.payload() += text;
  morph.pointer(0, first);
  return mImage.chunk(morph, zlib);
}

// ---------------------------------------------------------------------------

std::string Archive(const std::string& inner, const ArchiveOptions& options) {
  // The inner documents are optional and independent of each other, while source.dae is always
  // added. With both switches off the archive holds no inner document at all.
  std::vector<ZipTestEntry> entries;
  if (options.versionFile) entries.push_back({"version.nfo", options.version, 0});
  entries.push_back({"source.dae", options.source, 0});
  if (options.notQuantized) entries.push_back({"little_endian_not_quantized.bdae", inner, 0});
  // The quantized entry gets bytes of its own if there are any, and otherwise the same document as
  // the other entry.
  if (options.quantized)
    entries.push_back(
        {"little_endian_quantized.bdae", options.quantizedBytes.empty() ? inner : options.quantizedBytes, 0});
  return BuildZip(entries);
}

// A path that cannot be opened leaves the stream failed, the write then does nothing, and the
// result is false. An existing file is replaced.
bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// A file that cannot be opened gives an empty string, the same as an empty file, so callers that
// care must tell the two apart themselves.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace lanthorn::test::bdae

// ---- geometry instances with their material bindings and vertex-input sections ----
namespace lanthorn::test::bdae {

// Nests four levels: material bindings, their vertex-input sections, the techniques of a section,
// and the passes with their 16-bit elements. Each level is an array in the one above, and an empty
// level ends the descent with count zero.
Place GeometryInstance(DocumentWriter& doc, const std::string& url, const std::vector<MaterialBinding>& bindings,
                       int32_t layer, bool visible, const std::string& file) {
  ImageWriter& image = doc.image();
  const Place record = doc.urlRecord(format::kInstanceGeometrySize, url, file);
  image.put32(record.at(28), static_cast<uint32_t>(layer));
  image.put32(record.at(32), visible ? 1 : 0);
  if (bindings.empty()) return record;
  const auto count = static_cast<uint32_t>(bindings.size());
  const Place first = image.block(count * format::kInstanceMaterialSize);
  image.array(record.at(20), count, first);
  for (uint32_t i = 0; i < count; ++i) {
    const MaterialBinding& binding = bindings[i];
    const Place at = first.at(i * format::kInstanceMaterialSize);
    if (!binding.file.empty()) image.text(at.at(0), binding.file);
    if (!binding.symbol.empty()) image.text(at.at(8), binding.symbol);
    image.put32(at.at(16), static_cast<uint32_t>(binding.materialIndex));
    // A section is given by its offset within the binding record, where its array field lies. Two
    // sections with the same offset would write the same field, and the later one would stand.
    for (const auto& [section, techniqueList] : binding.sections) {
      if (techniqueList.empty()) continue;
      const auto techniqueCount = static_cast<uint32_t>(techniqueList.size());
      const Place techniques = image.block(techniqueCount * format::kTechniqueInputSize);
      image.array(at.at(section), techniqueCount, techniques);
      for (uint32_t t = 0; t < techniqueCount; ++t) {
        const VertexInputTechnique& technique = techniqueList[t];
        const Place entry = techniques.at(t * format::kTechniqueInputSize);
        image.text(entry.at(0), technique.name);
        if (technique.passes.empty()) continue;
        const auto passCount = static_cast<uint32_t>(technique.passes.size());
        // Pass records have the same size as technique records, but only the array at 8 is filled
        // in them. A pass without elements keeps its record, so the passes after it stay at their
        // index.
        const Place inputs = image.block(passCount * format::kTechniqueInputSize);
        image.array(entry.at(8), passCount, inputs);
        for (uint32_t p = 0; p < passCount; ++p) {
          const std::vector<uint16_t>& elements = technique.passes[p];
          if (elements.empty()) continue;
          const Place data = image.block(static_cast<uint32_t>(elements.size() * 2), 2);
          for (uint32_t e = 0; e < elements.size(); ++e) image.put16(data.at(e * 2), elements[e]);
          image.array(inputs.at(p * format::kTechniqueInputSize + 8), static_cast<uint32_t>(elements.size()), data);
        }
      }
    }
  }
  return record;
}

}  // namespace lanthorn::test::bdae

// ---------------------------------------------------------------------------
// Geometry meshes described in full.
namespace lanthorn::test::bdae {

// Four vertices of three floats in one shared vertex chunk, drawn by two groups. The index chunk
// is made inside the loop, so each group has a buffer of its own although the bytes are equal.
int TwoBufferQuadMeshChunk(DocumentWriter& doc) {
  MeshDescription mesh;
  mesh.sources.push_back({});
  mesh.vertexChunk = doc.rawChunk(Floats({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}), false);
  for (int g = 0; g < 2; ++g) {
    MeshGroup group;
    // The last vertex is inclusive, so 3 stands for four vertices. The indices use just the first
    // three of them.
    group.lastVertex = 3;
    group.indexCount = 3;
    group.indexChunk = doc.rawChunk(Indices16({0, 1, 2}), false);
    mesh.groups.push_back(group);
  }
  return DescribedMeshChunk(doc, mesh, false);
}

// Makes one flat wall for each group, side by side along x, all in one vertex chunk. With 2 groups
// and 4 cells a side has 5 vertices, a wall 25, the mesh 50, and each group 4 * 4 * 6 = 96
// indices. Both numbers must be above zero, since they are divisors.
int GridWallsMeshChunk(DocumentWriter& doc, uint32_t groups, uint32_t cells) {
  const uint32_t side = cells + 1;
  const uint32_t wallVertices = side * side;
  const uint32_t vertices = groups * wallVertices;
  std::vector<float> positions, uvs, lightmapUvs;
  positions.reserve(3 * vertices);
  uvs.reserve(2 * vertices);
  lightmapUvs.reserve(2 * vertices);
  for (uint32_t g = 0; g < groups; ++g)
    for (uint32_t row = 0; row < side; ++row)
      for (uint32_t column = 0; column < side; ++column) {
        // u and v run from 0 to 1 over each wall. The lightmap coordinate squeezes all walls into
        // one range instead: in wall 1 of 2, u = 0.5 becomes (1 + 0.5) / 2 = 0.75.
        const float u = static_cast<float>(column) / static_cast<float>(cells);
        const float v = static_cast<float>(row) / static_cast<float>(cells);
        positions.insert(positions.end(), {static_cast<float>(g) + u, v, 0.0f});
        uvs.insert(uvs.end(), {u, v});
        lightmapUvs.insert(lightmapUvs.end(), {(static_cast<float>(g) + u) / static_cast<float>(groups), v});
      }
  // The three streams follow each other and are not interleaved: 12 bytes a vertex of positions,
  // then 8 of uvs, then 8 of lightmap uvs. This gives the source offsets 0, 12 * vertices and 20 *
  // vertices used below.
  std::vector<float> data = positions;
  data.insert(data.end(), uvs.begin(), uvs.end());
  data.insert(data.end(), lightmapUvs.begin(), lightmapUvs.end());

  std::vector<uint16_t> indices;
  indices.reserve(6 * cells * cells);
  for (uint32_t row = 0; row < cells; ++row)
    for (uint32_t column = 0; column < cells; ++column) {
      // Indices count from 0 within a wall, and firstVertex carries the wall's start, so one list
      // serves every group. They must fit 16 bits: 255 cells give 256 * 256 vertices with a
      // highest index of 65535, so 255 is the limit.
      const auto corner = static_cast<uint16_t>(row * side + column);
      const auto above = static_cast<uint16_t>(corner + side);
      // Two triangles for each cell, sharing the diagonal. With 4 cells the first cell has corner
      // 0 and above 5, giving 0, 1, 6 and 0, 6, 5.
      indices.insert(indices.end(), {corner, static_cast<uint16_t>(corner + 1), static_cast<uint16_t>(above + 1),
                                     corner, static_cast<uint16_t>(above + 1), above});
    }

  MeshDescription mesh;
  mesh.sources = {{12, 0, 6, 3}, {8, 12 * vertices, 6, 2}, {8, 20 * vertices, 6, 2}};
  mesh.vertexChunk = doc.rawChunk(Floats(data), false);
  for (uint32_t g = 0; g < groups; ++g) {
    MeshGroup group;
    // Slots 4 and 5 of the group take sources 1 and 2, the two uv streams. Slot 0 is left at the
    // default of MeshGroup.
    group.sources[4] = 1;
    group.sources[5] = 2;
    group.firstVertex = g * wallVertices;
    group.lastVertex = (g + 1) * wallVertices - 1;
    group.indexCount = static_cast<uint32_t>(indices.size());
    group.indexChunk = doc.rawChunk(Indices16(indices), false);
    mesh.groups.push_back(group);
  }
  // The box spans all walls: groups units along x, one along y and none along z, as every position
  // has z = 0.
  const float box[6] = {0.0f, 0.0f, 0.0f, static_cast<float>(groups), 1.0f, 0.0f};
  std::copy(std::begin(box), std::end(box), mesh.box);
  return DescribedMeshChunk(doc, mesh, false);
}

// Each shape gets its own vertex chunk, index chunk and mesh chunk and one entry in the geometry
// library, with ids shape-0, shape-1 and so on. A shape needs at least three vertices, as the
// indices are 0, 1 and 2.
void TriangleShapes(DocumentWriter& doc, const std::vector<TriangleShape>& shapes) {
  const Place geometries =
      doc.library(format::kRootGeometries, static_cast<uint32_t>(shapes.size()), format::kGeometrySize);
  for (uint32_t k = 0; k < shapes.size(); ++k) {
    const TriangleShape& shape = shapes[k];
    // The count follows from the number of components, so nine floats with three components are
    // three vertices.
    const auto vertices = static_cast<uint32_t>(shape.positions.size() / shape.positionComponents);
    MeshDescription mesh;
    mesh.sources = {{4 * shape.positionComponents, 0, 6, shape.positionComponents}};
    MeshGroup group;
    // The normals follow all positions in the same chunk. Nine position floats put them at byte
    // 36, as source 1, which slot 1 of the group then names.
    if (!shape.normals.empty()) {
      mesh.sources.push_back({12, static_cast<uint32_t>(4 * shape.positions.size()), 6, 3});
      group.sources[1] = 1;
    }
    std::vector<float> data = shape.positions;
    data.insert(data.end(), shape.normals.begin(), shape.normals.end());
    mesh.vertexChunk = doc.rawChunk(Floats(data), false);
    group.lastVertex = vertices - 1;
    group.indexCount = 3;
    group.indexChunk = doc.rawChunk(Indices16({0, 1, 2}), false);
    mesh.groups = {group};
    doc.geometry(DocumentWriter::entry(geometries, k, format::kGeometrySize), "shape-" + std::to_string(k),
                 "Shape " + std::to_string(k), DescribedMeshChunk(doc, mesh, false));
  }
}

// The id serves as the name as well, and the chunk is stored uncompressed.
void Morph(DocumentWriter& doc, Place entry, const std::string& id, const DocumentWriter::MorphRecord& morph) {
  doc.controller(entry, 1, id, id, doc.morphChunk(morph, false));
}

// The payload holds the mesh record, the groups, five tables with one word for each source, and a
// 24-byte range for each source. With three sources the tables take 60 bytes and the ranges 72.
// Vertex and index chunks must have been made before.
int DescribedMeshChunk(DocumentWriter& doc, const MeshDescription& mesh, bool zlib) {
  const auto groups = static_cast<uint32_t>(mesh.groups.size());
  const auto sources = static_cast<uint32_t>(mesh.sources.size());
  const uint32_t groupsAt = format::kMeshSize;
  const uint32_t tablesAt = groupsAt + groups * format::kPrimitiveGroupSize;
  const uint32_t rangesAt = tablesAt + 5 * 4 * sources;
  ChunkWriter chunk(rangesAt + 24 * sources);
  if (mesh.vertexChunk >= 0) chunk.onDemand(format::kMeshVertexData, mesh.vertexChunk);
  chunk.array(format::kMeshGroups, groups, groupsAt);
  for (uint32_t i = 0; i < 6; ++i) chunk.putF32(format::kMeshBox + 4 * i, mesh.box[i]);

  const uint32_t tableFields[5] = {format::kMeshStrides, format::kMeshSourceOffsets, format::kMeshValueTypes,
                                   format::kMeshComponentCounts, format::kMeshValueRanges};
  // Table t starts t * 4 * sources bytes after the first. The order of the fields here has to
  // match the order in which the loop below writes them: strides, offsets, value types, component
  // counts, ranges.
  for (uint32_t t = 0; t < 5; ++t) chunk.reference(tableFields[t], tablesAt + t * 4 * sources);
  for (uint32_t s = 0; s < sources; ++s) {
    const MeshSource& source = mesh.sources[s];
    chunk.put32(tablesAt + 4 * s, source.stride);
    chunk.put32(tablesAt + 4 * sources + 4 * s, source.offset);
    chunk.put32(tablesAt + 8 * sources + 4 * s, source.valueType);
    chunk.put32(tablesAt + 12 * sources + 4 * s, source.componentCount);
    // The fifth table holds references, not values. Room for a range is reserved for every source,
    // but a source without one keeps a zero reference, so the reader cannot reach the unused
    // zeros.
    if (source.hasRange) {
      const uint32_t record = rangesAt + 24 * s;
      for (uint32_t i = 0; i < 6; ++i) chunk.putF32(record + 4 * i, source.range[i]);
      chunk.reference(tablesAt + 16 * sources + 4 * s, record);
    }
  }

  for (uint32_t g = 0; g < groups; ++g) {
    const MeshGroup& group = mesh.groups[g];
    const uint32_t at = groupsAt + g * format::kPrimitiveGroupSize;
    chunk.put32(at + format::kGroupKind, static_cast<uint32_t>(group.kind));
    // The source numbers are stored as single bytes, so a value of -1 would become 0xFF.
    for (uint32_t i = 0; i < format::kGroupSourceCount; ++i)
      chunk.put8(at + format::kGroupSources + i, static_cast<uint8_t>(group.sources[i]));
    chunk.put32(at + format::kGroupFirstVertex, group.firstVertex);
    chunk.put32(at + format::kGroupLastVertex, group.lastVertex);
    chunk.put32(at + format::kGroupIndexCount, group.indexCount);
    if (group.indexChunk >= 0) chunk.onDemand(at + format::kGroupIndexData, group.indexChunk);
  }
  return doc.image().chunk(chunk, zlib);
}

// Writes the low byte first whatever the machine's byte order: 0x1234 becomes 0x34, 0x12.
std::string Indices16(const std::vector<uint16_t>& indices) {
  std::string out;
  for (uint16_t index : indices) {
    out.push_back(static_cast<char>(index & 0xFF));
    out.push_back(static_cast<char>(index >> 8));
  }
  return out;
}

std::string Indices32(const std::vector<uint32_t>& indices) {
  std::string out;
  for (uint32_t index : indices)
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((index >> shift) & 0xFF));
  return out;
}

// Copies the floats as they lie in memory. The check is there because an empty vector may give a
// null pointer, which memcpy() must not be handed even for zero bytes.
std::string Floats(const std::vector<float>& values) {
  std::string out(values.size() * sizeof(float), '\0');
  if (!values.empty()) std::memcpy(out.data(), values.data(), out.size());
  return out;
}

}  // namespace lanthorn::test::bdae

// ---------------------------------------------------------------------------
// Scenes: visual-scene instances, node transformations and instance records.
namespace lanthorn::test::bdae {

// One instance entry for each URL, each with its own 16-byte URL record. Without URLs the root's
// scene field stays zero.
void SceneInstances(DocumentWriter& doc, const std::vector<std::string>& urls) {
  if (urls.empty()) return;
  const Place first = doc.library(format::kRootScene, static_cast<uint32_t>(urls.size()), format::kInstanceSize);
  for (uint32_t i = 0; i < urls.size(); ++i)
    doc.instance(first.at(i * format::kInstanceSize), kVisualScene, doc.urlRecord(16, urls[i]));
}

void VisualSceneName(DocumentWriter& doc, Place visualScene, const std::string& name) {
  doc.image().text(visualScene.at(format::kVisualSceneName), name);
}

void SetNodeTransform(DocumentWriter& doc, Place node, const NodeTransform& transform) {
  ImageWriter& image = doc.image();
  for (uint32_t i = 0; i < 3; ++i) image.putF32(node.at(format::kNodePosition + 4 * i), transform.position[i]);
  for (uint32_t i = 0; i < 4; ++i) image.putF32(node.at(format::kNodeRotation + 4 * i), transform.rotation[i]);
  for (uint32_t i = 0; i < 3; ++i) image.putF32(node.at(format::kNodeScale + 4 * i), transform.scale[i]);
  image.put32(node.at(format::kNodeVisible), transform.visible);
}

// The layer lies right behind the 16 bytes that the file and URL fields take, hence a record of
// 20.
Place LightInstance(DocumentWriter& doc, const std::string& url, int32_t layer) {
  const Place record = doc.urlRecord(20, url);
  doc.image().put32(record.at(16), static_cast<uint32_t>(layer));
  return record;
}

}  // namespace lanthorn::test::bdae

// ---------------------------------------------------------------------------
// Effects, materials, images and LOD selectors.
namespace lanthorn::test::bdae {
namespace {

void Texts(ImageWriter& image, Place field, const std::vector<std::pair<std::string, std::string>>& pairs) {
  if (pairs.empty()) return;
  const auto count = static_cast<uint32_t>(pairs.size());
  // Texts at 0 and 8 of 16-byte entries; 4 bytes more keep the last
  // entry's second field whole.
  const Place first = image.block(count * format::kBindingSize + 4);
  image.array(field, count, first);
  for (uint32_t i = 0; i < count; ++i) {
    image.text(first.at(i * format::kBindingSize), pairs[i].first);
    image.text(first.at(i * format::kBindingSize + 8), pairs[i].second);
  }
}

// The two binding lists share an entry size but not their contents: the field at 12 is a 16-bit
// parameter number in the first and a text in the second. Empty lists and texts leave their fields
// in the stage zero.
void Stage(ImageWriter& image, Place stage, const PassStage& description) {
  if (!description.binds.empty()) {
    const auto count = static_cast<uint32_t>(description.binds.size());
    const Place first = image.block(count * format::kBindingSize);
    image.array(stage.at(format::kStageBindSymbols), count, first);
    for (uint32_t i = 0; i < count; ++i) {
      image.text(first.at(i * format::kBindingSize + 4), description.binds[i].symbol);
      image.put16(first.at(i * format::kBindingSize + 12), description.binds[i].newParam);
    }
  }
  if (!description.autos.empty()) {
    const auto count = static_cast<uint32_t>(description.autos.size());
    // The second text lies at 12 of a 16-byte entry, so a full 8-byte pointer would run 4 bytes
    // past the entry. The spare bytes give the last entry room for it.
    const Place first = image.block(count * format::kBindingSize + 4);
    image.array(stage.at(format::kStageAutoBindings), count, first);
    for (uint32_t i = 0; i < count; ++i) {
      image.text(first.at(i * format::kBindingSize + 4), description.autos[i].symbol);
      image.text(first.at(i * format::kBindingSize + 12), description.autos[i].value);
    }
  }
  if (!description.source.empty()) image.text(stage.at(format::kStageSource), description.source);
  if (!description.extra.empty()) image.text(stage.at(format::kStageExtra), description.extra);
  Texts(image, stage.at(format::kStageOptions), description.options);
}

// A value block {count, reference} at `field`.
void Value(ImageWriter& image, Place field, const ParamValue& value) {
  // The count is the caller's and is not checked against the data: four floats can be one value of
  // four components. The data comes from the first list that is not empty, in the order
  // references, texts, bytes. Without data the distance stays zero.
  image.put32(field, value.count);
  Place data;
  if (!value.references.empty()) {
    // A default Place in the list leaves its word zero, so a missing reference keeps its index.
    data = image.block(static_cast<uint32_t>(value.references.size()) * 4, 4);
    for (uint32_t i = 0; i < value.references.size(); ++i)
      if (value.references[i].block >= 0) image.reference(data.at(4 * i), value.references[i]);
  } else if (!value.texts.empty()) {
    data = image.block(static_cast<uint32_t>(value.texts.size()) * 8);
    for (uint32_t i = 0; i < value.texts.size(); ++i) image.text(data.at(8 * i), value.texts[i]);
  } else if (!value.bytes.empty()) {
    data = image.block(static_cast<uint32_t>(value.bytes.size()), 4);
    image.bytes(data.block) = value.bytes;
  }
  if (data.block >= 0) image.reference(field.at(4), data);
}

// The entry holds two 24-byte halves, the vertex stage at 0 and the fragment stage at 24, with the
// two clear flags behind them at 48 and 49. Within a half the source is at 0 and the list of
// definitions at 8.
void Definitions(ImageWriter& image, Place entry, const DefinitionEntry& definition) {
  const StageDefinitions* stages[2] = {&definition.vertex, &definition.fragment};
  for (uint32_t s = 0; s < 2; ++s) {
    const Place sub = entry.at(24 * s);
    if (!stages[s]->source.empty()) image.text(sub, stages[s]->source);
    Texts(image, sub.at(8), stages[s]->definitions);
  }
  image.put8(entry.at(48), definition.clearVertex ? 1 : 0);
  image.put8(entry.at(49), definition.clearFragment ? 1 : 0);
}

// Takes pointers so that entries stored directly and entries stored as the second half of a pair
// can both be written. The pointed-to entries need to live only until this returns.
Place DefinitionEntries(ImageWriter& image, const std::vector<const DefinitionEntry*>& entries) {
  const auto count = static_cast<uint32_t>(entries.size());
  const Place first = image.block(count * format::kDefinitionEntrySize);
  for (uint32_t i = 0; i < count; ++i) Definitions(image, first.at(i * format::kDefinitionEntrySize), *entries[i]);
  return first;
}

// A table of references, one per entry, to consecutive entries from `first`.
Place ReferenceTable(ImageWriter& image, Place first, uint32_t count, uint32_t entrySize) {
  // Adds a level of indirection: the owner refers to this table, and word i of it holds the
  // distance to entry i, measured from that word.
  const Place table = image.block(count * 4, 4);
  for (uint32_t i = 0; i < count; ++i) image.reference(table.at(4 * i), first.at(i * entrySize));
  return table;
}

}  // namespace

// The count is that of whole values, not of floats: Float4Param() passes four floats with a count
// of 1.
ParamValue ParamValue::FromFloats(const std::vector<float>& values, uint32_t count) {
  ParamValue value;
  value.count = count;
  value.bytes = Floats(values);
  return value;
}

NewParamDescription Float4Param(const std::string& name, const std::vector<float>& value) {
  NewParamDescription param;
  param.name = name;
  param.type = kFloat4;
  param.hasDefault = true;
  param.defaultValue = ParamValue::FromFloats(value, 1);
  return param;
}

// The default value is a single reference to an entry of the image library, so the image's Place
// must come from the same document.
NewParamDescription Sampler2DParam(const std::string& name, Place image) {
  NewParamDescription param;
  param.name = name;
  param.type = kSampler2D;
  param.hasDefault = true;
  param.defaultValue.count = 1;
  param.defaultValue.references = {image};
  return param;
}

ParamValue ParamValue::FromInts(const std::vector<int32_t>& values, uint32_t count) {
  ParamValue value;
  value.count = count;
  value.bytes.resize(values.size() * 4);
  if (!values.empty()) std::memcpy(value.bytes.data(), values.data(), value.bytes.size());
  return value;
}

// Three masks at 0, 2 and 4 are followed by two zero bytes, the switches, the values and the
// bytes. The switches are left out when maskA is zero. The masks are not worked out from the
// lists, so whoever fills the record has to keep them in step.
std::string PackedRenderState::encode() const {
  std::string out(8, '\0');
  PokeValue(out, 0, maskA);
  PokeValue(out, 2, maskB);
  PokeValue(out, 4, maskC);
  const auto put32 = [&out](uint32_t value) {
    out.resize(out.size() + 4);
    PokeValue(out, out.size() - 4, value);
  };
  if (maskA) put32(switches);
  for (uint32_t value : values) put32(value);
  for (uint8_t byte : bytes) out.push_back(static_cast<char>(byte));
  return out;
}

PackedRenderState RenderState::packed() const {
  PackedRenderState out;
  // Switches 0 blending, 2 culling, 4 depth test, 5 depth writes.
  out.maskA = 0x0035;
  // Each switch sits at the bit that maskA names for it. Blending and depth test alone give 1 | 16
  // = 0x11.
  out.switches = uint32_t{blend} | uint32_t{cull} << 2 | uint32_t{depthTest} << 4 | uint32_t{depthWrite} << 5;
  // Value 1: the alpha reference.
  out.maskB = 0x0002;
  // The float goes through memcpy to keep its bit pattern; a cast would store the rounded number.
  // An alpha reference of 1.0 is kept as 0x3F800000.
  uint32_t alphaBits = 0;
  std::memcpy(&alphaBits, &alphaRef, 4);
  out.values = {alphaBits};
  // Bytes 2 and 3 the factor pairs, 5 the culled face, 6 the depth function,
  // 7 and 8 the polygon modes.
  out.maskC = 0x01EC;
  // Eight bytes for six mask bits, because bits 2 and 3 each stand for a pair. Together with the
  // masks, one switches word and one value, encode() gives 8 + 4 + 4 + 8 = 24 bytes.
  const auto byte = [](uint32_t v) { return static_cast<uint8_t>(v); };
  out.bytes = {byte(srcFactor), byte(dstFactor), byte(srcFactor),  byte(dstFactor),
               byte(cullFace),  byte(depthFunc), byte(polygonMode), byte(polygonMode)};
  return out;
}

// A record given explicitly replaces the single fields completely, which allows states that
// packed() cannot express.
std::string RenderState::encode() const { return record ? record->encode() : packed().encode(); }

// Writes the entry's profile in four parts: techniques with their passes, parameters, the modifier
// block, and the definitions block. Each part fills its own fields of the profile, so their order
// only affects how the blocks lie in the file.
void Effect(DocumentWriter& doc, Place entry, const std::string& id, const EffectDescription& effect) {
  ImageWriter& image = doc.image();
  doc.effect(entry, id);
  const Place profile = entry.at(format::kEffectProfile);

  if (!effect.techniques.empty()) {
    const auto count = static_cast<uint32_t>(effect.techniques.size());
    const Place techniques = image.block(count * format::kTechniqueSize);
    image.array(profile.at(format::kProfileTechniques), count, techniques);
    for (uint32_t t = 0; t < count; ++t) {
      const TechniqueDescription& technique = effect.techniques[t];
      const Place at = techniques.at(t * format::kTechniqueSize);
      image.text(at, technique.name);
      image.put16(at.at(16), technique.value);
      if (technique.passes.empty()) continue;
      const auto passCount = static_cast<uint32_t>(technique.passes.size());
      const Place passes = image.block(passCount * format::kPassSize);
      image.array(at.at(8), passCount, passes);
      for (uint32_t p = 0; p < passCount; ++p) {
        const PassDescription& pass = technique.passes[p];
        const Place record = passes.at(p * format::kPassSize);
        image.put8(record.at(format::kPassAlphaTest), pass.alphaTest);
        image.put32(record.at(format::kPassAlphaFunc), pass.alphaFunc);
        Stage(image, record.at(format::kPassVertexStage), pass.vertex);
        Stage(image, record.at(format::kPassFragmentStage), pass.fragment);
        const std::string state = pass.state.encode();
        // The slot lies inside a pass record, and Poke() only notices the end of the whole block.
        // Without this check a longer state would run over the fields or the pass behind it.
        if (state.size() > format::kPassRenderStateSize)
          throw std::length_error("bdae writer: packed render state longer than its slot");
        for (uint32_t i = 0; i < state.size(); ++i)
          image.put8(record.at(format::kPassRenderState + i), static_cast<uint8_t>(state[i]));
      }
    }
  }

  if (!effect.newParams.empty()) {
    const auto count = static_cast<uint32_t>(effect.newParams.size());
    const Place params = image.block(count * format::kNewParamSize);
    image.array(profile.at(format::kProfileNewParams), count, params);
    for (uint32_t k = 0; k < count; ++k) {
      const NewParamDescription& param = effect.newParams[k];
      const Place at = params.at(k * format::kNewParamSize);
      image.text(at, param.name);
      image.put32(at.at(8), param.type);
      image.put32(at.at(12), param.semantic);
      image.put32(at.at(16), param.dimensions);
      // A parameter without a default keeps a zero reference at 20. Otherwise the value gets a
      // block of its own, 8 bytes for count and distance.
      if (!param.hasDefault) continue;
      const Place value = image.block(8);
      Value(image, value, param.defaultValue);
      image.reference(at.at(20), value);
    }
  }

  const Place modifiers = profile.at(format::kProfileModifiers);
  if (!effect.modifiers.empty()) {
    const auto count = static_cast<uint32_t>(effect.modifiers.size());
    const Place names = image.block(count * 8);
    image.array(modifiers, count, names);
    for (uint32_t m = 0; m < count; ++m) image.text(names.at(8 * m), effect.modifiers[m]);
  }
  if (!effect.mappedTechniques.empty()) {
    const auto count = static_cast<uint32_t>(effect.mappedTechniques.size());
    const Place names = image.block(count * 8);
    image.array(modifiers.at(8), count, names);
    for (uint32_t t = 0; t < count; ++t) image.text(names.at(8 * t), effect.mappedTechniques[t]);
  }
  // A value of zero or more is written as given. Otherwise the word is 1 if there are mapped
  // techniques and 0 if not.
  const int64_t mapping = effect.mappingValue >= 0 ? effect.mappingValue : (effect.mappedTechniques.empty() ? 0 : 1);
  image.put32(modifiers.at(16), static_cast<uint32_t>(mapping));
  if (!effect.rows.empty()) {
    // The rows are joined without separators, so {1, 0} and {0, 1} become 1, 0, 0, 1. Rows of
    // different length are not padded, so an even table needs rows of equal length.
    std::string table;
    for (const auto& row : effect.rows) table.append(row.begin(), row.end());
    const Place bytes = image.block(static_cast<uint32_t>(table.size()), 1);
    image.bytes(bytes.block) = table;
    image.reference(modifiers.at(20), bytes);
  }

  const ModifierDefinitions& definitions = effect.definitions;
  const Place block = profile.at(format::kProfileDefinitions);
  const auto modifierCount = static_cast<uint32_t>(definitions.names.size());
  image.put32(block, modifierCount);
  if (modifierCount) {
    const Place names = image.block(modifierCount * 8);
    image.reference(block.at(4), names);
    for (uint32_t m = 0; m < modifierCount; ++m) image.text(names.at(8 * m), definitions.names[m]);
  }
  // The stored flag is the inverse of the description's: 1 stands for definitions that are not
  // explicit.
  image.put32(block.at(8), definitions.explicitDefinitions ? 0 : 1);
  if (!definitions.perBit.empty()) {
    std::vector<const DefinitionEntry*> entries;
    // The loop variable has to be a reference, as its address is kept until the entries are
    // written; a copy would be gone by then. No count is stored for this list.
    for (const DefinitionEntry& bit : definitions.perBit) entries.push_back(&bit);
    const Place first = DefinitionEntries(image, entries);
    image.reference(block.at(12),
                    ReferenceTable(image, first, static_cast<uint32_t>(entries.size()), format::kDefinitionEntrySize));
  }
  if (!definitions.combinations.empty()) {
    const auto count = static_cast<uint32_t>(definitions.combinations.size());
    image.put32(block.at(16), count);
    const Place masks = image.block(count, 1);
    std::vector<const DefinitionEntry*> entries;
    // Masks and entries are parallel: byte c of the masks belongs to reference c of the table. The
    // one count at 16 holds for both.
    for (uint32_t c = 0; c < count; ++c) {
      image.put8(masks.at(c), definitions.combinations[c].first);
      entries.push_back(&definitions.combinations[c].second);
    }
    image.reference(block.at(20), masks);
    const Place first = DefinitionEntries(image, entries);
    image.reference(block.at(28), ReferenceTable(image, first, count, format::kDefinitionEntrySize));
  }
  image.put32(profile.at(format::kProfileFlag), effect.extraFlag);
}

// Lets DocumentWriter write the common fields first and adds the control word and the parameters.
// Without parameters the array at 32 stays zero.
void Material(DocumentWriter& doc, Place entry, const std::string& id, int32_t effect,
              const std::vector<SetParam>& params, uint32_t control, const std::string& effectFile,
              const std::string& effectUrl) {
  ImageWriter& image = doc.image();
  doc.material(entry, id, effect, effectFile, effectUrl);
  image.put32(entry.at(format::kMaterialControl), control);
  if (params.empty()) return;
  const auto count = static_cast<uint32_t>(params.size());
  const Place first = image.block(count * format::kSetParamSize);
  image.array(entry.at(32), count, first);
  for (uint32_t i = 0; i < count; ++i) {
    const Place at = first.at(i * format::kSetParamSize);
    image.text(at, params[i].name);
    image.put32(at.at(16), params[i].type);
    image.put32(at.at(20), 1);
    // Here count and distance lie in the parameter record itself, unlike the default of an effect
    // parameter, which is reached through a reference.
    Value(image, at.at(24), params[i].value);
  }
}

// The three words lie between the id at 0 and the path at 16. The one at 4 survives because
// finish() writes just four bytes of the id's pointer.
void ImageWithSampler(DocumentWriter& doc, Place entry, const std::string& id, const std::string& path,
                      uint32_t wrapS, uint32_t wrapT, uint32_t filter) {
  doc.imageEntry(entry, id, path);
  doc.image().put32(entry.at(4), wrapS);
  doc.image().put32(entry.at(8), wrapT);
  doc.image().put32(entry.at(12), filter);
}

// A controller entry of type 3 whose description is a block of the document, reached from the
// field at 16, where other controllers refer to an on-demand record.
void LodSelector(DocumentWriter& doc, Place entry, const std::string& id, uint32_t kind, uint32_t lodCount,
                 const std::vector<float>& thresholds, const std::vector<float>& hystereses) {
  ImageWriter& image = doc.image();
  image.put32(entry, 3);
  image.text(entry.at(8), id);
  const Place description = image.block(format::kLodSelectorSize);
  image.put32(description, kind);
  image.put32(description.at(4), lodCount);
  const Place arrays = image.block(16);
  image.reference(description.at(8), arrays);
  const std::vector<float>* lists[2] = {&thresholds, &hystereses};
  // The block of 16 bytes holds two count and distance pairs, thresholds at 0 and hystereses at 8.
  // The lists may differ in length, and neither is checked against lodCount.
  for (uint32_t i = 0; i < 2; ++i) {
    image.put32(arrays.at(8 * i), static_cast<uint32_t>(lists[i]->size()));
    if (lists[i]->empty()) continue;
    const Place values = image.block(static_cast<uint32_t>(lists[i]->size()) * 4, 4);
    for (uint32_t v = 0; v < lists[i]->size(); ++v) image.putF32(values.at(4 * v), (*lists[i])[v]);
    image.reference(arrays.at(8 * i + 4), values);
  }
  image.reference(entry.at(16), description);
}

// The record names its selector by URL and lists one instance for each level, in the order given.
// The level records are made by the caller beforehand.
Place LodMeshInstance(DocumentWriter& doc, const std::string& selectorUrl,
                      const std::vector<std::pair<int32_t, Place>>& levels) {
  ImageWriter& image = doc.image();
  const Place record = image.block(16);
  image.text(record, selectorUrl);
  if (levels.empty()) return record;
  const auto count = static_cast<uint32_t>(levels.size());
  const Place first = image.block(count * format::kInstanceSize);
  image.array(record.at(8), count, first);
  for (uint32_t i = 0; i < count; ++i) doc.instance(first.at(i * format::kInstanceSize), levels[i].first, levels[i].second);
  return record;
}

// The base node lies inside the group's own block, so it is filled like any other node. Child
// groups are passed as Places and so have to be built before their parent.
Place LodGroup(DocumentWriter& doc, const std::string& baseId, uint32_t levelNodeCount, Place selector,
               const std::vector<Place>& childGroups, Place* levelNodes) {
  ImageWriter& image = doc.image();
  const Place group = image.block(format::kLodGroupSize);
  doc.node(LodGroupBaseNode(group), baseId, baseId);
  if (levelNodeCount) {
    const Place first = image.block(levelNodeCount * format::kNodeSize);
    image.array(group.at(112), levelNodeCount, first);
    // The caller may pass null if it does not need the level nodes. With a level count of zero the
    // variable is not touched.
    if (levelNodes) *levelNodes = first;
  }
  if (!childGroups.empty()) {
    const auto count = static_cast<uint32_t>(childGroups.size());
    const Place entries = image.block(count * 8);
    image.array(group.at(120), count, entries);
    // Each child entry takes 8 bytes and has its reference in the second word; the first stays
    // zero.
    for (uint32_t i = 0; i < count; ++i) image.reference(entries.at(8 * i + 4), childGroups[i]);
  }
  if (selector.block >= 0) image.reference(group.at(128), selector);
  return group;
}

}  // namespace lanthorn::test::bdae

// ---------------------------------------------------------------------------
// Cameras, the asset information's up axis, and IK chain descriptions.
namespace lanthorn::test::bdae {

// The axis takes the last 12 of the record's 32 bytes; the words from 8 to 19 stay zero. The node
// refers to the record, so the call needs a node that was already made.
void BillboardData(DocumentWriter& doc, Place node, int32_t kind, int32_t facing, const float (&axis)[3]) {
  ImageWriter& image = doc.image();
  const Place record = image.block(32);
  image.put32(record, static_cast<uint32_t>(kind));
  image.put32(record.at(4), static_cast<uint32_t>(facing));
  for (uint32_t i = 0; i < 3; ++i) image.putF32(record.at(20 + 4 * i), axis[i]);
  image.reference(node.at(format::kNodeBillboard), record);
}

void Camera(DocumentWriter& doc, Place entry, const std::string& id, const CameraDescription& camera) {
  ImageWriter& image = doc.image();
  image.text(entry, id);
  image.put32(entry.at(8), camera.projection);
  image.putF32(entry.at(12), camera.fovOrSize);
  image.putF32(entry.at(16), camera.aspect);
  image.putF32(entry.at(20), camera.zNear);
  image.putF32(entry.at(24), camera.zFar);
  // Fills two vectors in one pass: up at 28, 32 and 36, view at 40, 44 and 48.
  for (uint32_t i = 0; i < 3; ++i) {
    image.putF32(entry.at(28 + 4 * i), camera.up[i]);
    image.putF32(entry.at(40 + 4 * i), camera.view[i]);
  }
}

void Light(DocumentWriter& doc, Place entry, const std::string& id, const LightDescription& light) {
  ImageWriter& image = doc.image();
  image.text(entry, id);
  image.put32(entry.at(16), light.kind);
  const uint8_t* colours[3] = {light.colorA, light.colorB, light.colorC};
  // Three colours of four bytes each, at 20, 24 and 28, written byte by byte so that their order
  // does not depend on the machine.
  for (uint32_t c = 0; c < 3; ++c)
    for (uint32_t i = 0; i < 4; ++i) image.put8(entry.at(20 + 4 * c + i), colours[c][i]);
  image.putF32(entry.at(32), light.intensity);
  image.put16(entry.at(36), light.type);
  image.put8(entry.at(38), light.flags);
  image.put8(entry.at(39), light.byte39);
  for (uint32_t i = 0; i < 5; ++i) image.putF32(entry.at(40 + 4 * i), light.trailing[i]);
  // A raw offset goes into the field as it is and takes precedence over the parameter list, so a
  // test can give a distance that leads anywhere. An offset of 0 counts as given too.
  if (light.rawParameterOffset) {
    image.put32(entry.at(60), static_cast<uint32_t>(*light.rawParameterOffset));
  } else if (!light.parameters.empty()) {
    const Place parameters = image.block(static_cast<uint32_t>(4 * light.parameters.size()), 4);
    for (uint32_t i = 0; i < light.parameters.size(); ++i) image.putF32(parameters.at(4 * i), light.parameters[i]);
    image.reference(entry.at(60), parameters);
  }
}

// The asset block holds nothing but the axis, and the root refers to it.
void AssetUpAxis(DocumentWriter& doc, int32_t upAxis) {
  const Place asset = doc.image().block(4);
  doc.image().put32(asset, static_cast<uint32_t>(upAxis));
  doc.image().reference(doc.root().at(format::kRootAsset), asset);
}

// The name is written into the entry and into the description. Both pointers lead to one string,
// as text() stores equal texts once. The limits and axes are optional arrays of the description,
// at 16 and 24.
void IKSolver(DocumentWriter& doc, Place entry, const IKDescription& solver) {
  ImageWriter& image = doc.image();
  image.text(entry, solver.name);
  image.put32(entry.at(16), solver.unsupported);
  const Place description = image.block(format::kIKDescriptionSize);
  image.reference(entry.at(20), description);
  image.put32(description, static_cast<uint32_t>(solver.kind));
  image.put32(description.at(4), static_cast<uint32_t>(solver.chainKind));
  image.text(description.at(8), solver.name);
  if (!solver.constraints.empty()) {
    const Place first = image.block(static_cast<uint32_t>(solver.constraints.size()) * format::kIKConstraintSize);
    image.array(description.at(16), static_cast<uint32_t>(solver.constraints.size()), first);
    for (size_t i = 0; i < solver.constraints.size(); ++i) {
      const IKConstraint& c = solver.constraints[i];
      const Place at = first.at(static_cast<uint32_t>(i) * format::kIKConstraintSize);
      // Four single bytes come first, then the two limits as floats at 4 and 8.
      image.put8(at, c.enabled);
      image.put8(at.at(1), c.flag);
      image.put8(at.at(2), c.joint);
      image.put8(at.at(3), c.axis);
      image.putF32(at.at(4), c.minimum);
      image.putF32(at.at(8), c.maximum);
    }
  }
  if (!solver.axes.empty()) {
    const Place first = image.block(static_cast<uint32_t>(solver.axes.size()) * format::kIKAxisDirectionSize);
    image.array(description.at(24), static_cast<uint32_t>(solver.axes.size()), first);
    for (size_t i = 0; i < solver.axes.size(); ++i) {
      const IKAxisDirection& a = solver.axes[i];
      const Place at = first.at(static_cast<uint32_t>(i) * format::kIKAxisDirectionSize);
      image.put8(at, a.joint);
      image.put8(at.at(1), a.axis);
      image.put32(at.at(4), a.kind);
      for (uint32_t k = 0; k < 3; ++k) image.putF32(at.at(8 + 4 * k), a.direction[k]);
    }
  }
}

}  // namespace lanthorn::test::bdae

namespace lanthorn::test::bdae {

void Force(DocumentWriter& doc, Place entry, const ForceDescription& force) {
  ImageWriter& image = doc.image();
  image.put32(entry.at(0), static_cast<uint32_t>(force.kind));
  image.text(entry.at(8), force.id);
  image.put8(entry.at(17), force.absolute ? 1 : 0);
  // The largest record, the vortex's, ends with three bytes after twelve floats.
  const uint32_t size = std::max<uint32_t>(52, 4 * static_cast<uint32_t>(force.parameters.size()));
  // At least 52 bytes are reserved however few parameters are given: twelve floats take 48, and
  // three more bytes make 51, rounded up to a multiple of 4.
  const Place parameters = image.block(size);
  for (uint32_t i = 0; i < force.parameters.size(); ++i) image.putF32(parameters.at(4 * i), force.parameters[i]);
  // For these two kinds the word at 8 is an integer. It must be written after the loop, since it
  // replaces the float that parameters[2] may have put there.
  if (force.kind == 0 || force.kind == 1) image.put32(parameters.at(8), static_cast<uint32_t>(force.mode));
  image.reference(entry.at(20), parameters);
}

// The material entries have the size used by GeometryInstance(), but only the index at 16 is
// filled. Links to forces hold their URL at 8. Either list may be empty, which leaves its array
// zero.
Place ParticleSystemInstance(DocumentWriter& doc, const std::string& url, const std::vector<int32_t>& materials,
                             const std::vector<std::string>& forceLinks, int32_t layer) {
  ImageWriter& image = doc.image();
  const Place record = doc.urlRecord(format::kInstanceParticleSystemSize, url);
  image.put32(record.at(28), static_cast<uint32_t>(layer));
  if (!materials.empty()) {
    const auto count = static_cast<uint32_t>(materials.size());
    const Place first = image.block(count * format::kInstanceMaterialSize);
    image.array(record.at(20), count, first);
    for (uint32_t i = 0; i < count; ++i)
      image.put32(first.at(i * format::kInstanceMaterialSize + 16), static_cast<uint32_t>(materials[i]));
  }
  if (!forceLinks.empty()) {
    const auto count = static_cast<uint32_t>(forceLinks.size());
    const Place first = image.block(count * format::kForceLinkSize);
    image.array(record.at(32), count, first);
    for (uint32_t i = 0; i < count; ++i) image.text(first.at(i * format::kForceLinkSize + 8), forceLinks[i]);
  }
  return record;
}

}  // namespace lanthorn::test::bdae

namespace lanthorn::test::bdae {

// Visible and hidden categories share one block, the visible ones in front, so the place of the
// first hidden one follows from the visible count. A category or module list without entries keeps
// count zero.
Place ModularMeshInstance(DocumentWriter& doc, const ModularMesh& mesh) {
  ImageWriter& image = doc.image();
  const Place record = image.block(format::kModularMeshSize);
  std::vector<const ModuleCategory*> categories;
  for (const ModuleCategory& category : mesh.visible) categories.push_back(&category);
  for (const ModuleCategory& category : mesh.hidden) categories.push_back(&category);
  const auto total = static_cast<uint32_t>(categories.size());
  if (total) {
    const Place first = image.block(total * format::kModuleCategorySize);
    // This call is needed for the distance at 4; the total it stores at 0 is replaced at the end.
    // With two visible and one hidden category it writes 3, and later 0 holds 2 and 8 holds 1.
    image.array(record, total, first);
    for (uint32_t c = 0; c < total; ++c) {
      const ModuleCategory& category = *categories[c];
      const Place at = first.at(c * format::kModuleCategorySize);
      if (!category.name.empty()) image.text(at, category.name);
      if (!category.defaultModule.empty()) image.text(at.at(8), category.defaultModule);
      if (category.modules.empty()) continue;
      const auto count = static_cast<uint32_t>(category.modules.size());
      const Place modules = image.block(count * format::kInstanceSize);
      image.array(at.at(16), count, modules);
      for (uint32_t m = 0; m < count; ++m) {
        const ModuleEntry& module = category.modules[m];
        doc.instance(modules.at(m * format::kInstanceSize), module.kind,
                     GeometryInstance(doc, module.url, module.bindings));
      }
    }
  }
  // The counts can be given separately to describe a record that disagrees with its categories;
  // without that the list sizes are used. This has to follow array(), which would otherwise
  // overwrite the count at 0.
  image.put32(record,
              static_cast<uint32_t>(mesh.visibleCount.value_or(static_cast<int32_t>(mesh.visible.size()))));
  image.put32(record.at(8),
              static_cast<uint32_t>(mesh.hiddenCount.value_or(static_cast<int32_t>(mesh.hidden.size()))));
  image.put32(record.at(16), static_cast<uint32_t>(mesh.layer));
  return record;
}

}  // namespace lanthorn::test::bdae
