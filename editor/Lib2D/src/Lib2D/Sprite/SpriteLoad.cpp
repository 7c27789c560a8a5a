// The sprite text parser, its element objects, and the conversion of a
// parsed sprite into a CSprite.
#include "Lib2D/src/Lib2D/Sprite/SpriteLoad.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "Lib2D/src/Lib2D/Sprite/Sprite.h"

namespace {

// -value, with the lowest int (a saturated number read) going to the highest.
int SpriteLoadNegate(int value) { return value == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -value; }

// The module types, numbered by their position in the type table.
enum ESpriteLoadModuleType {
  // The numbers have to match the order of the type table in SpriteLoadModuleType. LoadSpriteData
  // copies them into m_moduleType, and for a sprite read from text SamplesTexture accepts type 0
  // only, so the image type has to stay 0.
  SPRLOAD_IMAGE = 0,
  SPRLOAD_RECT = 1,
  SPRLOAD_FILL_RECT = 2,
  SPRLOAD_ARC = 3,
  SPRLOAD_FILL_ARC = 4,
  SPRLOAD_MARKER = 5,
  SPRLOAD_TRIANGLE = 6,
  SPRLOAD_FILL_TRIANGLE = 7,
};

// The type of that name, or -1.
int SpriteLoadModuleType(const char* name) {
  // The index of a name here is the value returned, so a new type goes into this table, the enum
  // and the loop bound together.
  static constexpr const char* types[] = {"IMAGE", "RECT",   "FILL_RECT", "ARC",
                                          "FILL_ARC", "MARKER", "TRIANGLE", "FILL_TRIANGLE"};
  for (int i = 0; i < 8; ++i)
    if (std::strcmp(types[i], name) == 0) return i;
  return -1;
}

// One word of the text format and the bit it sets. Animation frames have a shorter table of their
// own, so a word such as HYPER_FM adds nothing to their flags.
struct SSpriteLoadFlagWord {
  const char* Word;
  int Value;
};
constexpr SSpriteLoadFlagWord kSpriteLoadFModuleFlags[] = {
    {"FLIP_X", 0x01}, {"FLIP_Y", 0x02}, {"ROT_90", 0x04}, {"FREE_ROT", 0x08}, {"HYPER_FM", 0x10}};
constexpr SSpriteLoadFlagWord kSpriteLoadAFrameFlags[] = {{"FLIP_X", 0x01}, {"FLIP_Y", 0x02}, {"ROT_90", 0x04}};

// { "+" word }*: each word ors in its value (0 for an unknown one). False
// when a "+" has no word after it.
template <std::size_t N>
bool SpriteLoadReadFlagWords(CParser& parser, const SSpriteLoadFlagWord (&words)[N], int& flags) {
  // Bits add up over the words: "+ FLIP_X + ROT_90" turns flags 0 into 0x01 | 0x04 = 0x05. No "+"
  // at all is a success and leaves the flags as they were.
  while (parser.IsChar('+')) {
    if (!parser.ReadIdentifier()) return false;
    for (const SSpriteLoadFlagWord& word : words)
      if (std::strcmp(word.Word, parser.GetText()) == 0) flags |= word.Value;
  }
  return true;
}

// ",?" int.
bool SpriteLoadReadInt(CParser& parser, int& out) {
  // The result is dropped on purpose, which is what makes the comma optional. When no number
  // follows, out keeps its earlier value.
  parser.IsChar(',');
  if (!parser.ReadInt()) return false;
  out = parser.GetInt();
  return true;
}

}  // namespace

CSprImage* CSprImage::Clone() const {
  auto* clone = new CSprImage();
  clone->CopyFrom(*this);
  return clone;
}
void CSprImage::CopyFrom(const CSprImage& other) {
  Id = other.Id;
  Value1 = other.Value1;
  Value2 = other.Value2;
}

CSprModule* CSprModule::Clone() const {
  auto* clone = new CSprModule();
  clone->CopyFrom(*this);
  return clone;
}
void CSprModule::CopyFrom(const CSprModule& other) {
  Id = other.Id;
  SetString(Description, other.Description.get());
  Type = other.Type;
  ImageOrColor = other.ImageOrColor;
  X = other.X;
  Y = other.Y;
  Width = other.Width;
  Height = other.Height;
  Spare[2] = other.Spare[2];
}

CSprFrameModule* CSprFrameModule::Clone() const {
  auto* clone = new CSprFrameModule();
  clone->CopyFrom(*this);
  return clone;
}
void CSprFrameModule::CopyFrom(const CSprFrameModule& other) {
  Target = other.Target;
  OffsetX = other.OffsetX;
  OffsetY = other.OffsetY;
  Flags = other.Flags;
  Palette = other.Palette;
  FreeRotation = other.FreeRotation;
  FreeScaleX = other.FreeScaleX;
  FreeScaleY = other.FreeScaleY;
}

CSprFrame* CSprFrame::Clone() const {
  auto* clone = new CSprFrame();
  clone->CopyFrom(*this);
  return clone;
}
void CSprFrame::CopyFrom(const CSprFrame&) {}

CSprAnimFrame* CSprAnimFrame::Clone() const {
  auto* clone = new CSprAnimFrame();
  clone->CopyFrom(*this);
  return clone;
}
void CSprAnimFrame::CopyFrom(const CSprAnimFrame& other) {
  Frame = other.Frame;
  Time = other.Time;
  OffsetX = other.OffsetX;
  OffsetY = other.OffsetY;
  Flags = other.Flags;
}

// The caller owns the new animation. Its frames are clones too, so changing them leaves this
// animation alone.
CSprAnim* CSprAnim::Clone() const {
  auto* clone = new CSprAnim();
  clone->CopyFrom(*this);
  return clone;
}
void CSprAnim::CopyFrom(const CSprAnim& other) {
  Id = other.Id;
  SetString(Description, other.Description.get());
  // The old frames go first, so the list ends up with exactly the other's frames. The other
  // animation must not be this one, or its frames would be gone before the loop below copies them.
  AFrames.DeleteRange(0, AFrames.GetCount());
  for (int i = 0; i < other.AFrames.GetCount(); ++i) AFrames.Add(other.AFrames.GetAt(i)->Clone());
}
// CopyFrom leaves Spare out for animation frames; this carries it over afterwards. Frames are
// paired by position, so nothing is copied unless both lists have the same length.
void CSprAnim::CopyAnimFrameSpares(const CSprAnim& other) {
  if (other.AFrames.GetCount() != AFrames.GetCount()) return;
  for (int i = 0; i < AFrames.GetCount(); ++i) AFrames.GetAt(i)->Spare = other.AFrames.GetAt(i)->Spare;
}

void CSpriteLoad::Clear() {
  m_images.DeleteRange(0, m_images.GetCount());
  m_modules.DeleteRange(0, m_modules.GetCount());
  m_frames.DeleteRange(0, m_frames.GetCount());
  m_anims.DeleteRange(0, m_anims.GetCount());
  CRefTarget::Clear();
}

// Hands on a negative result of opening the script unchanged; a failed parse gives -1. The lists
// have to be empty beforehand: parsing appends to them, and ParseVersionedBody converts the
// targets of every frame in the list from ids to indices.
int CSpriteLoad::LoadFile(const char* fileName, int, int flag) {
  CParser parser;
  const int read = parser.UseScriptFile(fileName);
  if (read < 0) return read;
  return ParseSprite(parser, flag);
}

int CSpriteLoad::LoadText(const char* text, std::size_t length) {
  CParser parser;
  parser.UseScriptString(text, static_cast<std::ptrdiff_t>(length));
  return ParseSprite(parser, 0);
}

// The first index of each id of a list, for many look-ups in a list that
// does not change meanwhile: what Find...ById gives, without a scan each.
class CSpriteLoad::CIdIndex {
 public:
  // Takes a snapshot of the list: inserting or removing elements afterwards makes the stored
  // indices stale, so it is built only once the list is complete.
  template <typename T>
  explicit CIdIndex(const CSprArray<T>& list) {
    m_entries.reserve(static_cast<std::size_t>(list.GetCount()));
    for (int i = 0; i < list.GetCount(); ++i) m_entries.emplace_back(list.GetAt(i)->Id, i);
    // Pairs compare by id and then by index, so among equal ids the earliest element comes first.
    // Ids 7, 3, 7 at indices 0, 1, 2 become (3,1), (7,0), (7,2).
    std::sort(m_entries.begin(), m_entries.end());
  }
  // The first index with the id, or -1.
  int Find(int id) const {
    // No index is below 0, so the search for (id, 0) lands on the first entry of that id if there
    // is one. With ids 7, 3, 7, looking for 7 gives index 0; looking for 5 also lands on (7,0),
    // whose id differs, and gives -1.
    const auto found = std::lower_bound(m_entries.begin(), m_entries.end(), std::make_pair(id, 0));
    return found != m_entries.end() && found->first == id ? found->second : -1;
  }

 private:
  std::vector<std::pair<int, int>> m_entries;  // (id, index), by id then index
};

// Scans from the front, so a duplicate id resolves to its earliest element, the same answer
// CIdIndex gives.
int CSpriteLoad::FindImageById(int id) const {
  for (int i = 0; i < m_images.GetCount(); ++i)
    if (m_images.GetAt(i)->Id == id) return i;
  return -1;
}

int CSpriteLoad::FindModuleById(int id) const {
  for (int i = 0; i < m_modules.GetCount(); ++i)
    if (m_modules.GetAt(i)->Id == id) return i;
  return -1;
}

int CSpriteLoad::FindFrameById(int id) const {
  for (int i = 0; i < m_frames.GetCount(); ++i)
    if (m_frames.GetAt(i)->Id == id) return i;
  return -1;
}

// The lowest id from 0 up that no image has: with ids 0, 1 and 3 taken it gives 2.
int CSpriteLoad::NewImageId() const {
  int id = 0;
  while (FindImageById(id) >= 0) ++id;
  return id;
}

// Works like NewImageId but counts from 8192, so frames numbered lower in a file do not affect the
// result.
int CSpriteLoad::NewFrameId() const {
  int id = 8192;
  while (FindFrameById(id) >= 0) ++id;
  return id;
}

// A source outside the list, such as -1, asks for a blank image; otherwise the image at that index
// is cloned. The position is clamped, so a too large one appends. The list holds the image that is
// returned.
CSprImage* CSpriteLoad::InsertImage(int position, int source) {
  position = std::clamp(position, 0, m_images.GetCount());
  CSprImage* image =
      source >= 0 && source < m_images.GetCount() ? m_images.GetAt(source)->Clone() : new CSprImage();
  // The id is chosen while the image is still outside the list; once inserted, its own id would
  // count as taken.
  image->Id = NewImageId();
  m_images.InsertAt(position, image);
  return image;
}

// Inserts a frame and keeps references to the frames behind it right. It relies on hyper targets
// and animation frames being indices already, not the ids that stand in Target while a versioned
// sprite is being parsed.
CSprFrame* CSpriteLoad::InsertFrame(int position, int source) {
  position = std::clamp(position, 0, m_frames.GetCount());
  CSprFrame* frame =
      source >= 0 && source < m_frames.GetCount() ? m_frames.GetAt(source)->Clone() : new CSprFrame();
  frame->Id = NewFrameId();
  m_frames.InsertAt(position, frame);
  // Frames from the position on have moved up by one, so references to them follow: after an
  // insert at 2, a target of 2 becomes 3 and a target of 1 stays.
  for (int f = 0; f < m_frames.GetCount(); ++f) {
    CSprFrame* each = m_frames.GetAt(f);
    for (int i = 0; i < each->FModules.GetCount(); ++i) {
      CSprFrameModule* fm = each->FModules.GetAt(i);
      // Without the hyper flag the target is a module index, which a new frame does not move. An
      // unresolved -1 stays -1, since the position is at least 0.
      if ((fm->Flags & SPRITE_HYPER_FM) != 0 && fm->Target >= position) ++fm->Target;
    }
  }
  for (int a = 0; a < m_anims.GetCount(); ++a) {
    CSprAnim* anim = m_anims.GetAt(a);
    for (int i = 0; i < anim->AFrames.GetCount(); ++i)
      if (anim->AFrames.GetAt(i)->Frame >= position) ++anim->AFrames.GetAt(i)->Frame;
  }
  return frame;
}

// A description is optional: without a string the current one stays and no error is reported. The
// text "(null)" stands for having none.
void CSpriteLoad::ReadDescription(CParser& parser, std::unique_ptr<char[]>& description) {
  if (!parser.ReadString()) return;
  SetString(description, std::strcmp(parser.GetString(), "(null)") == 0 ? nullptr : parser.GetString());
}

int CSpriteLoad::ParseSprite(CParser& parser, int) {
  // The outer braces are optional, here and at the end, since neither result is looked at. The
  // VERSION keyword alone decides which of the two grammars reads the rest.
  parser.IsChar('{');
  int result;
  if (parser.IsKeyword("VERSION")) {
    if (!parser.ReadInt()) return -1;
    m_version = parser.GetInt();
    result = ParseVersionedBody(parser);
  } else {
    result = ParseOlderBody(parser);
  }
  if (result < 0) return result;
  parser.IsChar('}');
  return 0;
}

// The sections come in a fixed order: description, images, modules, frames, animations, then
// SPRITE_END. Any failure gives -1 and leaves what was read so far in the lists, for the caller to
// clear.
int CSpriteLoad::ParseVersionedBody(CParser& parser) {
  if (parser.IsKeyword("DESC")) {
    if (!parser.ReadString()) return -1;
    SetDescription(parser.GetString());
  }
  while (parser.IsKeyword("IMAGE")) {
    if (!parser.ReadHex()) return -1;
    auto* image = new CSprImage();
    image->Id = static_cast<int>(parser.GetHex());
    m_images.Add(image);
    // The image's string and the ALPHA, TRANSP and PALETTE values are read only to get past them;
    // of an image just the id is kept.
    if (!parser.ReadString()) return -1;
    if (parser.IsKeyword("ALPHA") && !parser.ReadString()) return -1;
    if (parser.IsKeyword("TRANSP") && !parser.ReadHex()) return -1;
    while (parser.IsKeyword("PALETTE")) {
      // The number after PALETTE may be missing, but the string behind it may not.
      parser.ReadInt();
      if (!parser.ReadString()) return -1;
    }
  }
  parser.IsKeyword("MODULES");
  parser.IsChar('{');
  while (parser.IsKeyword("MD"))
    if (ParseModule(parser) < 0) return -1;
  parser.IsChar('}');
  while (parser.IsKeyword("FRAME"))
    if (ParseFrame(parser) < 0) return -1;
  // The frames are all read: animation frames and hyper frame modules look
  // their ids up in them.
  const CIdIndex frameIds(m_frames);
  while (parser.IsKeyword("ANIM"))
    if (ParseAnim(parser, frameIds) < 0) return -1;
  if (!parser.IsKeyword("SPRITE_END")) return -1;
  // Ids become indices: frames for hyper frame modules, modules otherwise.
  const CIdIndex moduleIds(m_modules);
  // Until here Target holds the id from the file. The conversion waits for the frame list to be
  // complete, because a hyper frame module may name a frame that comes later in the text. An id
  // that is not found gives -1.
  for (int f = 0; f < m_frames.GetCount(); ++f) {
    CSprFrame* frame = m_frames.GetAt(f);
    for (int i = 0; i < frame->FModules.GetCount(); ++i) {
      CSprFrameModule* fm = frame->FModules.GetAt(i);
      fm->Target = (fm->Flags & SPRITE_HYPER_FM) != 0 ? frameIds.Find(fm->Target) : moduleIds.Find(fm->Target);
    }
  }
  return 0;
}

int CSpriteLoad::ParseModule(CParser& parser) {
  if (!parser.ReadHex()) return -1;
  auto* module = new CSprModule();
  // Added before its fields are read, so that the list already holds the module when one of the
  // returns below gives up. The other parse methods do the same with their elements.
  m_modules.Add(module);
  module->Id = static_cast<int>(parser.GetHex());
  parser.IsChar(',');
  if (!parser.ReadIdentifier()) return -1;
  const char* typeName = parser.GetText();
  // Guarantees that skipping three characters below stays inside the string.
  if (std::strlen(typeName) < 3) return -1;
  // The three characters in front of the type name are skipped without being compared; only the
  // rest has to match the table.
  module->Type = SpriteLoadModuleType(typeName + 3);
  if (module->Type < 0) return -1;
  bool ok = true;
  if (module->Type == SPRLOAD_IMAGE) {
    // The order is image, X, Y, width, height, with optional commas, and reading stops at the
    // first missing number. The values 0, 10, 20, 32, 16 describe a 32 by 16 piece of image 0 at
    // (10, 20).
    ok = SpriteLoadReadInt(parser, module->ImageOrColor) && SpriteLoadReadInt(parser, module->X) &&
         SpriteLoadReadInt(parser, module->Y) && SpriteLoadReadInt(parser, module->Width) &&
         SpriteLoadReadInt(parser, module->Height);
  } else {
    // The colour takes no comma before it.
    if (!parser.ReadHex()) return -1;
    // One field serves two meanings: an image index for image modules and a colour for the shapes.
    // Type tells which one applies.
    module->ImageOrColor = static_cast<int>(parser.GetHex());
    switch (module->Type) {
      case SPRLOAD_RECT:
      case SPRLOAD_FILL_RECT:
      case SPRLOAD_MARKER:
        ok = SpriteLoadReadInt(parser, module->Width) && SpriteLoadReadInt(parser, module->Height);
        break;
      case SPRLOAD_ARC:
      case SPRLOAD_FILL_ARC:
        ok = SpriteLoadReadInt(parser, module->Width) && SpriteLoadReadInt(parser, module->Height) &&
             SpriteLoadReadInt(parser, module->P1) && SpriteLoadReadInt(parser, module->P2);
        break;
      // Only the two triangle types get here, as unknown names were turned away above. They take
      // four parameters and no width or height.
      default:
        ok = SpriteLoadReadInt(parser, module->P1) && SpriteLoadReadInt(parser, module->P2) &&
             SpriteLoadReadInt(parser, module->P3) && SpriteLoadReadInt(parser, module->P4);
        break;
    }
  }
  if (!ok) return -1;
  parser.IsChar(',');
  ReadDescription(parser, module->Description);
  return 0;
}

// The description stands before the brace and the id after it. All RC entries have to precede the
// FM entries: an RC behind an FM ends the frame early, and the versioned body then fails for want
// of SPRITE_END.
int CSpriteLoad::ParseFrame(CParser& parser) {
  auto* frame = new CSprFrame();
  m_frames.Add(frame);
  ReadDescription(parser, frame->Description);
  parser.IsChar('{');
  if (!parser.ReadHex()) return -1;
  frame->Id = static_cast<int>(parser.GetHex());
  while (parser.IsKeyword("RC")) {
    int corners[4];
    for (int& corner : corners) {
      if (!parser.ReadInt()) return -1;
      corner = parser.GetInt();
    }
    frame->Rects.emplace_back(corners[0], corners[1], corners[2], corners[3]);
  }
  while (parser.IsKeyword("FM"))
    if (ParseFrameModule(parser, *frame) < 0) return -1;
  parser.IsChar('}');
  return 0;
}

int CSpriteLoad::ParseFrameModule(CParser& parser, CSprFrame& frame) {
  auto* fm = new CSprFrameModule();
  frame.FModules.Add(fm);
  if (!parser.ReadHex()) return -1;
  // Still an id. Whether it names a frame or a module depends on flags read further down, so
  // ParseVersionedBody looks it up later.
  fm->Target = static_cast<int>(parser.GetHex());
  if (!parser.ReadInt()) return -1;
  fm->OffsetX = parser.GetInt();
  if (!parser.ReadInt()) return -1;
  fm->OffsetY = parser.GetInt();
  if (parser.IsKeyword("FLAGS")) {
    if (!parser.ReadHex()) return -1;
    fm->Flags |= static_cast<int>(parser.GetHex());
  }
  // Flags may come as a number, as words or as both, and they are combined: FLAGS 1 followed by "+
  // FLIP_Y" sets 0x01 and 0x02. The optional parts after this are recognised in this order only.
  if (!SpriteLoadReadFlagWords(parser, kSpriteLoadFModuleFlags, fm->Flags)) return -1;
  if (parser.IsKeyword("PALETTE")) {
    if (!parser.ReadInt()) return -1;
    fm->Palette = parser.GetInt();
  }
  if (parser.IsKeyword("ALPHA")) {
    if (!parser.ReadInt()) return -1;
    fm->Alpha[0] = parser.GetInt();
    if (!parser.ReadInt()) return -1;
    fm->Alpha[1] = parser.GetInt();
  }
  if (parser.IsKeyword("FREE_ROTATE")) {
    if (!parser.ReadInt()) return -1;
    fm->FreeRotation = parser.GetInt();
  }
  if (parser.IsKeyword("FREE_SCALE_XY")) {
    if (!parser.ReadInt()) return -1;
    fm->FreeScaleX = parser.GetInt();
    if (!parser.ReadInt()) return -1;
    fm->FreeScaleY = parser.GetInt();
  }
  return 0;
}

int CSpriteLoad::ParseAnim(CParser& parser, const CIdIndex& frameIds) {
  auto* anim = new CSprAnim();
  m_anims.Add(anim);
  ReadDescription(parser, anim->Description);
  parser.IsChar('{');
  if (!parser.ReadHex()) return -1;
  anim->Id = static_cast<int>(parser.GetHex());
  while (parser.IsKeyword("AF"))
    if (ParseAnimFrame(parser, *anim, frameIds) < 0) return -1;
  parser.IsChar('}');
  return 0;
}

int CSpriteLoad::ParseAnimFrame(CParser& parser, CSprAnim& anim, const CIdIndex& frameIds) {
  auto* af = new CSprAnimFrame();
  anim.AFrames.Add(af);
  if (!parser.ReadHex()) return -1;
  // Frames are all read by now, so the id is resolved at once. An unknown id is stored as -1 and
  // parsing goes on, whereas ParseOlderBody fails on it.
  af->Frame = frameIds.Find(static_cast<int>(parser.GetHex()));
  int* fields[] = {&af->Time, &af->OffsetX, &af->OffsetY};
  for (int* field : fields) {
    if (!parser.ReadInt()) return -1;
    *field = parser.GetInt();
  }
  if (parser.IsKeyword("FLAGS")) {
    if (!parser.ReadHex()) return -1;
    af->Flags |= static_cast<int>(parser.GetHex());
  }
  return SpriteLoadReadFlagWords(parser, kSpriteLoadAFrameFlags, af->Flags) ? 0 : -1;
}

// Reads the format without VERSION, in which each F entry describes a piece of the image and a
// frame at once. It builds a module, a frame and a frame module from each, so the rest of the code
// sees the same structures as after ParseVersionedBody.
int CSpriteLoad::ParseOlderBody(CParser& parser) {
  if (parser.IsKeyword("DESC")) {
    if (!parser.ReadString()) return -1;
    SetDescription(parser.GetString());
  }
  if (parser.IsKeyword("IMAGE")) {
    if (!parser.ReadString()) return -1;
    // The name is dropped; what counts is that an image with index 0 exists, since the modules
    // made below all refer to it.
    if (m_images.GetCount() == 0) InsertImage(0, -1);
  }
  if (parser.IsKeyword("FRAMES")) {
    if (!parser.IsChar('{')) return -1;
    while (parser.IsKeyword("F")) {
      int values[7] = {0, 0, 0, 0, 0, 0, 0};
      for (int i = 0; i < 5; ++i) {
        if (!parser.ReadInt()) return -1;
        values[i] = parser.GetInt();
      }
      // The last two numbers are optional, and the seventh is tried only if the sixth was there.
      // Missing ones count as 0.
      if (parser.ReadInt()) {
        values[5] = parser.GetInt();
        if (parser.ReadInt()) values[6] = parser.GetInt();
      }
      auto* module = new CSprModule();
      // Modules have no ids in this format, so they are numbered from 4096 in list order: the
      // third module gets 4098.
      module->Id = m_modules.GetCount() + 4096;
      module->Type = SPRLOAD_IMAGE;
      module->ImageOrColor = 0;
      module->X = values[1];
      module->Y = values[2];
      module->Width = values[3];
      module->Height = values[4];
      const int moduleIndex = m_modules.Add(module);
      auto* frame = new CSprFrame();
      frame->Id = values[0];
      m_frames.Add(frame);
      auto* fm = new CSprFrameModule();
      // Already an index, so no id conversion is needed in this body.
      fm->Target = moduleIndex;
      // The text gives the origin as a point within the piece, while a frame module stores where
      // the piece lies from the origin, hence the sign change. For 5 10 20 32 16 4 8, frame 5
      // shows the 32 by 16 piece at (10, 20), moved by (-4, -8).
      fm->OffsetX = SpriteLoadNegate(values[5]);
      fm->OffsetY = SpriteLoadNegate(values[6]);
      frame->FModules.Add(fm);
    }
    if (!parser.IsChar('}')) return -1;
  }
  if (m_modules.GetCount() > 0) {
    // Adds a frame in front that shows every piece together. The frames read from the text move up
    // by one index but keep their ids.
    CSprFrame* all = InsertFrame(0, -1);
    SetString(all->Description, "all");
    // Starts at 1 to leave out the new frame itself, whose list is growing in the loop. Clones are
    // added so that no frame module belongs to two frames.
    for (int f = 1; f < m_frames.GetCount(); ++f) {
      const CSprFrame* frame = m_frames.GetAt(f);
      for (int i = 0; i < frame->FModules.GetCount(); ++i) all->FModules.Add(frame->FModules.GetAt(i)->Clone());
    }
  }
  // Built after the insert at 0; an index made earlier would be one too low for each frame from
  // the text.
  const CIdIndex frameIds(m_frames);
  while (parser.IsKeyword("ANIM")) {
    auto* anim = new CSprAnim();
    m_anims.Add(anim);
    ReadDescription(parser, anim->Description);
    if (!parser.IsChar('{')) return -1;
    while (parser.IsKeyword("AF")) {
      int values[6] = {0, 0, 0, 0, 0, 0};
      for (int i = 0; i < 2; ++i) {
        if (!parser.ReadInt()) return -1;
        values[i] = parser.GetInt();
      }
      // Up to four optional numbers follow, and the first one missing ends the reading: flags, X,
      // Y and a last one that is read but not stored. Those left out stay 0.
      for (int i = 2; i < 6 && parser.ReadInt(); ++i) values[i] = parser.GetInt();
      auto* af = new CSprAnimFrame();
      anim->AFrames.Add(af);
      af->Frame = frameIds.Find(values[0]);
      if (af->Frame < 0) return -1;
      af->Time = values[1];
      af->Flags = values[2];
      af->OffsetX = SpriteLoadNegate(values[3]);
      af->OffsetY = SpriteLoadNegate(values[4]);
    }
    if (!parser.IsChar('}')) return -1;
  }
  return 0;
}

int CSprite::LoadSpriteData(const CSpriteLoad& loader) {
  // Whatever the sprite held is dropped first, so a refusal below does not bring the former
  // contents back.
  Reset();
  constexpr std::uint32_t kMax16 = std::numeric_limits<std::uint16_t>::max();
  constexpr int kMax8 = std::numeric_limits<std::uint8_t>::max();
  SCounts counts;
  counts.Modules = static_cast<std::uint32_t>(loader.GetModuleCount());
  counts.Frames = static_cast<std::uint32_t>(loader.GetFrameCount());
  counts.Anims = static_cast<std::uint32_t>(loader.GetAnimCount());
  // Counts wider than their arrays are refused rather than cut.
  std::uint64_t fmodules = 0, rects = 0, aframes = 0;
  // Totals are summed in 64 bits and checked before Allocate. A frame may hold at most 255 frame
  // modules and 255 rectangles, because those counts are stored in bytes, and each total has to
  // fit the 16-bit first indices.
  for (int f = 0; f < loader.GetFrameCount(); ++f) {
    const CSprFrame* frame = loader.GetFrame(f);
    if (frame->FModules.GetCount() > kMax8 || frame->Rects.size() > static_cast<std::size_t>(kMax8))
      return SPRITE_LOAD_BAD_INDEX;
    fmodules += static_cast<std::uint64_t>(frame->FModules.GetCount());
    rects += frame->Rects.size();
  }
  for (int a = 0; a < loader.GetAnimCount(); ++a) {
    const CSprAnim* anim = loader.GetAnim(a);
    if (anim->AFrames.GetCount() > kMax8) return SPRITE_LOAD_BAD_INDEX;
    aframes += static_cast<std::uint64_t>(anim->AFrames.GetCount());
  }
  if (counts.Modules > kMax16 || counts.Frames > kMax16 || counts.Anims > kMax16 || fmodules > kMax16 ||
      rects > kMax16 || aframes > kMax16 || static_cast<std::uint32_t>(loader.GetImageCount()) > kMax16)
    return SPRITE_LOAD_BAD_INDEX;
  counts.FModules = static_cast<std::uint32_t>(fmodules);
  counts.Rects = static_cast<std::uint32_t>(rects);
  counts.AFrames = static_cast<std::uint32_t>(aframes);
  // Sizes the arrays from the counts, so it has to come after the checks and before the loops that
  // fill them.
  Allocate(counts);
  m_flags = 0;
  // Makes SamplesTexture go by the text format's numbering, where type 0 is an image, and not by
  // the test on m_flags.
  m_fromText = true;
  m_imageCount = static_cast<std::uint16_t>(loader.GetImageCount());
  for (int i = 0; i < loader.GetModuleCount(); ++i) {
    const CSprModule* module = loader.GetModule(i);
    m_moduleType[i] = static_cast<std::uint8_t>(module->Type);
    // For shapes this is just the low byte of the colour. It does no harm there, as SamplesTexture
    // rejects those modules by type before it looks at the image.
    m_moduleImage[i] = static_cast<std::uint8_t>(module->ImageOrColor);
    m_moduleColor[i] = static_cast<std::uint32_t>(module->ImageOrColor);
    m_moduleX[i] = module->X;
    m_moduleY[i] = module->Y;
    m_moduleWidth[i] = static_cast<std::int16_t>(module->Width);
    m_moduleHeight[i] = static_cast<std::int16_t>(module->Height);
  }
  // k and r run on across frames, because the modules and rectangles of all frames lie in shared
  // arrays. Frames with 3, 0 and 2 modules get first indices 0, 3 and 3; the painting code walks
  // from the first index for the frame's count.
  int k = 0, r = 0;
  for (int f = 0; f < loader.GetFrameCount(); ++f) {
    const CSprFrame* frame = loader.GetFrame(f);
    m_frameFModuleCount[f] = static_cast<std::uint8_t>(frame->FModules.GetCount());
    m_frameFirstFModule[f] = static_cast<std::uint16_t>(k);
    m_frameRectCount[f] = static_cast<std::uint8_t>(frame->Rects.size());
    for (int i = 0; i < frame->FModules.GetCount(); ++i, ++k) {
      const CSprFrameModule* fm = frame->FModules.GetAt(i);
      // A target that stayed -1 becomes 0xFFFF, which the index check refuses.
      m_fmTarget[k] = static_cast<std::uint16_t>(fm->Target);
      m_fmFlags[k] = static_cast<std::uint8_t>(fm->Flags);
      m_fmOffsetX[k] = static_cast<std::int16_t>(fm->OffsetX);
      m_fmOffsetY[k] = static_cast<std::int16_t>(fm->OffsetY);
    }
    for (const orvane::core::rect<std::int32_t>& rect : frame->Rects) {
      m_rectX[r] = static_cast<std::int16_t>(rect.UpperLeftCorner.X);
      m_rectY[r] = static_cast<std::int16_t>(rect.UpperLeftCorner.Y);
      // The text gives two corners, the arrays hold a size: corners (10, 20) and (40, 60) become
      // width 30 and height 40.
      m_rectWidth[r] = static_cast<std::int16_t>(rect.LowerRightCorner.X - rect.UpperLeftCorner.X);
      m_rectHeight[r] = static_cast<std::int16_t>(rect.LowerRightCorner.Y - rect.UpperLeftCorner.Y);
      ++r;
    }
  }
  // Same scheme as for frame modules: j runs across all animations, and each one keeps its first
  // index and count.
  int j = 0;
  for (int a = 0; a < loader.GetAnimCount(); ++a) {
    const CSprAnim* anim = loader.GetAnim(a);
    m_animAFrameCount[a] = static_cast<std::uint8_t>(anim->AFrames.GetCount());
    m_animFirstAFrame[a] = static_cast<std::uint16_t>(j);
    for (int i = 0; i < anim->AFrames.GetCount(); ++i, ++j) {
      const CSprAnimFrame* af = anim->AFrames.GetAt(i);
      m_afFrame[j] = static_cast<std::uint16_t>(af->Frame);
      m_afTime[j] = static_cast<std::uint8_t>(af->Time);
      m_afFlags[j] = static_cast<std::uint8_t>(af->Flags);
      m_afOffsetX[j] = static_cast<std::int16_t>(af->OffsetX);
      m_afOffsetY[j] = static_cast<std::int16_t>(af->OffsetY);
    }
  }
  // Comes last because it needs the filled arrays, and its result is the result of the load.
  return FinishLoad();
}
