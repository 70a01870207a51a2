#include "music/midi_file.h"

#include <smf.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "music/midi_bytes.h"

// libsmf 1.3 trusts its input: it asserts (and so aborts) on a track without
// End of Track, reads past the buffer when a chunk is longer than the file,
// takes a meta event's length as one byte, overflows its pulse counts, and
// leaks when the header is refused. So the file is walked here first, event
// by event with bounds checks, and rewritten in a form that libsmf reads
// without any of those paths: a tempo track holding every tempo change, then
// one track with the channel messages of all tracks merged in time (at equal
// times in the order of the tracks), every status byte written out, an End of
// Track closing each. With only two tracks libsmf's per-event search for the
// next track and its tempo map stay linear. libsmf then computes each event's
// time in seconds from the tempo map.
//
// libsmf frees a track's events one by one, each found by a search from the
// front: quadratic in the events of a track. The events are freed here
// directly (they are malloc'd event records and buffers) before smf_delete.

namespace {

constexpr uint32_t kDefaultTempo = 500000;  // microseconds per quarter note
// Track lengths stay below 2^30 pulses, so that libsmf's int sums of them
// cannot overflow.
constexpr uint32_t kMaxPulses = (1u << 30) - 1;
// The largest delta a 4-byte variable-length number holds.
constexpr uint32_t kMaxDelta = (1u << 28) - 1;
// Far more than a 64K song can hold; keeps libsmf's event records (about
// 100 bytes each) within some hundred megabytes.
constexpr size_t kMaxFileBytes = 4u << 20;

bool hasTag(const Bytes& b, size_t at, const char* tag) { return sliceBytes(b, static_cast<int64_t>(at), 4) == tag; }

uint32_t readBigU16(const Bytes& b, size_t at) { return (byteAt(b, at) << 8) | byteAt(b, at + 1); }
uint32_t readBigU32(const Bytes& b, size_t at) { return (readBigU16(b, at) << 16) | readBigU16(b, at + 2); }

// A variable-length number of at most 4 bytes; false when the data ends first
// or the number goes on longer.
// A delta too long for 4 bytes goes on after empty text events.
void appendDelta(Bytes& b, uint32_t delta) {
  while (delta > kMaxDelta) {
    appendVarLength(b, kMaxDelta);
    b += Bytes("\xFF\x01\x00", 3);
    delta -= kMaxDelta;
  }
  appendVarLength(b, delta);
}

bool readVarLength(const Bytes& b, size_t& pos, uint32_t& value) {
  value = 0;
  for (int i = 0; i < 4; ++i) {
    if (pos >= b.size()) return false;
    const uint8_t c = byteAt(b, pos++);
    value = (value << 7) | (c & 0x7F);
    if (!(c & 0x80)) return true;
  }
  return false;
}

struct PlainEvent {
  uint32_t pulses = 0;
  uint8_t bytes[3] = {};
  uint8_t size = 0;
};

struct TempoChange {
  uint32_t pulses = 0;
  uint32_t tempo = kDefaultTempo;
};

struct PlainTrack {
  uint32_t endPulses = 0;
  bool cutShort = false;
};

int dataBytesOf(uint8_t status) { return (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2; }

// Reads one MTrk body. Meta events other than tempo and sysex are skipped;
// running status carries over them, as most players allow.
PlainTrack readTrack(const Bytes& body, std::vector<PlainEvent>& events, std::vector<TempoChange>& tempos) {
  PlainTrack track;
  size_t pos = 0;
  uint32_t pulses = 0;
  uint8_t status = 0;
  auto cut = [&] {
    track.cutShort = true;
    track.endPulses = pulses;
    return track;
  };
  while (pos < body.size()) {
    uint32_t delta;
    if (!readVarLength(body, pos, delta) || delta > kMaxPulses - pulses || pos >= body.size()) return cut();
    pulses += delta;
    const uint8_t first = byteAt(body, pos);
    if (first == 0xFF) {
      const uint8_t type = byteAt(body, pos + 1);
      pos += 2;
      uint32_t length;
      if (pos > body.size() || !readVarLength(body, pos, length) || length > body.size() - pos) return cut();
      if (type == 0x2F) {
        track.endPulses = pulses;
        return track;
      }
      if (type == 0x51 && length >= 3) {
        const uint32_t tempo = (byteAt(body, pos) << 16) | (byteAt(body, pos + 1) << 8) | byteAt(body, pos + 2);
        if (tempo > 0) tempos.push_back({pulses, tempo});
      }
      pos += length;
      continue;
    }
    if (first == 0xF0 || first == 0xF7) {
      ++pos;
      uint32_t length;
      if (!readVarLength(body, pos, length) || length > body.size() - pos) return cut();
      pos += length;
      continue;
    }
    if (first >= 0xF1) return cut();  // system common and real-time messages have no place in a file
    if (first & 0x80) {
      status = first;
      ++pos;
    }
    if (status == 0) return cut();  // a data byte with no status before it
    PlainEvent e;
    e.pulses = pulses;
    e.bytes[0] = status;
    e.size = static_cast<uint8_t>(1 + dataBytesOf(status));
    for (int i = 1; i < e.size; ++i) {
      if (pos >= body.size() || (byteAt(body, pos) & 0x80)) return cut();
      e.bytes[i] = byteAt(body, pos++);
    }
    events.push_back(e);
  }
  // The chunk ends without End of Track: the track ends with its last event.
  track.endPulses = pulses;
  return track;
}

Bytes trackChunk(const Bytes& body) {
  Bytes chunk = "MTrk";
  appendBigU32(chunk, static_cast<uint32_t>(body.size()));
  return chunk + body;
}

void appendEndOfTrack(Bytes& body, uint32_t delta) {
  appendDelta(body, delta);
  body += Bytes("\xFF\x2F\x00", 3);
}

// A RIFF RMID file carries the SMF in its "data" chunk.
Bytes unwrapRiff(const Bytes& file) {
  if (!hasTag(file, 0, "RIFF") || !hasTag(file, 8, "RMID")) return file;
  size_t pos = 12;
  while (pos + 8 <= file.size()) {
    const uint32_t length = readU32(file, static_cast<int64_t>(pos) + 4);
    if (hasTag(file, pos, "data")) return sliceBytes(file, static_cast<int64_t>(pos) + 8, length);
    pos += 8 + static_cast<size_t>(length) + (length & 1);
  }
  return file;
}

struct QuietSmfLog {
  guint handler;
  QuietSmfLog() {
    handler = g_log_set_handler("libsmf", static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
                                [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
  }
  ~QuietSmfLog() { g_log_remove_handler("libsmf", handler); }
  QuietSmfLog(const QuietSmfLog&) = delete;
  QuietSmfLog& operator=(const QuietSmfLog&) = delete;
};

void deleteSmf(smf_t* smf) {
  for (int i = 1; i <= smf->number_of_tracks; ++i) {
    smf_track_t* track = smf_get_track_by_number(smf, i);
    for (guint k = 0; k < track->events_array->len; ++k) {
      smf_event_t* event = static_cast<smf_event_t*>(g_ptr_array_index(track->events_array, k));
      free(event->midi_buffer);
      free(event);
    }
    g_ptr_array_set_size(track->events_array, 0);
    track->number_of_events = 0;
  }
  smf_delete(smf);
}

}  // namespace

MidiFileContent readMidiFile(const Bytes& input) {
  MidiFileContent content;
  const Bytes file = unwrapRiff(input);
  if (!hasTag(file, 0, "MThd")) {
    content.error = MidiReadError::NotMidi;
    return content;
  }
  const uint32_t headerLength = readBigU32(file, 4);
  const uint32_t format = readBigU16(file, 8);
  const uint32_t declaredTracks = readBigU16(file, 10);
  const uint32_t division = readBigU16(file, 12);
  if (file.size() > kMaxFileBytes) {
    content.error = MidiReadError::TooLarge;
    return content;
  }
  if (headerLength < 6 || file.size() < 14 || declaredTracks == 0 || division == 0) {
    content.error = MidiReadError::Damaged;
    return content;
  }
  if (format >= 2) {
    content.error = MidiReadError::UnsupportedFormat;
    return content;
  }
  content.format = static_cast<int>(format);

  // SMPTE division (top bit set): frames per second as a negative byte, then
  // ticks per frame. Written as quarter notes of one second (1.001 second at
  // 29.97 frames) whose pulses are the ticks of one second; the file's own
  // tempo changes do not apply to SMPTE time.
  uint32_t ppqn = division;
  bool smpte = false;
  uint32_t smpteTempo = 1000000;
  if (division & 0x8000) {
    const int fps = -static_cast<int8_t>(division >> 8);
    const uint32_t ticksPerFrame = division & 0xFF;
    if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || ticksPerFrame == 0) {
      content.error = MidiReadError::Damaged;
      return content;
    }
    smpte = true;
    ppqn = (fps == 29 ? 30 : fps) * ticksPerFrame;
    if (fps == 29) smpteTempo = 1001001;
  }

  std::vector<TempoChange> tempos;
  std::vector<PlainEvent> events;
  std::vector<PlainTrack> tracks;
  size_t pos = 8 + static_cast<size_t>(headerLength);
  while (pos + 8 <= file.size() && tracks.size() < declaredTracks) {
    const uint32_t length = readBigU32(file, static_cast<int64_t>(pos) + 4);
    const Bytes body = sliceBytes(file, static_cast<int64_t>(pos) + 8, length);
    const bool truncated = body.size() < length;
    if (hasTag(file, pos, "MTrk")) {
      tracks.push_back(readTrack(body, events, tempos));
      if (truncated) tracks.back().cutShort = true;
    }
    pos += 8 + static_cast<size_t>(length);
  }
  if (tracks.empty()) {
    content.error = MidiReadError::Damaged;
    return content;
  }
  content.tracks = static_cast<int>(tracks.size());

  Bytes plain = "MThd";
  appendBigU32(plain, 6);
  appendBigU16(plain, 1);
  appendBigU16(plain, 2);
  appendBigU16(plain, ppqn);
  if (smpte) tempos = {{0, smpteTempo}};
  std::stable_sort(tempos.begin(), tempos.end(), [](const TempoChange& a, const TempoChange& b) { return a.pulses < b.pulses; });
  Bytes body;
  uint32_t at = 0;
  for (const TempoChange& t : tempos) {
    appendDelta(body, t.pulses - at);
    body += Bytes("\xFF\x51\x03", 3);
    appendU8(body, t.tempo >> 16);
    appendU8(body, t.tempo >> 8);
    appendU8(body, t.tempo);
    at = t.pulses;
  }
  appendEndOfTrack(body, 0);
  plain += trackChunk(body);
  uint32_t end = 0;
  for (const PlainTrack& track : tracks) {
    if (track.cutShort) ++content.tracksCutShort;
    end = std::max(end, track.endPulses);
  }
  std::stable_sort(events.begin(), events.end(), [](const PlainEvent& a, const PlainEvent& b) { return a.pulses < b.pulses; });
  body.clear();
  at = 0;
  for (const PlainEvent& e : events) {
    appendDelta(body, e.pulses - at);
    body.append(reinterpret_cast<const char*>(e.bytes), e.size);
    at = e.pulses;
  }
  appendEndOfTrack(body, end - at);
  plain += trackChunk(body);
  if (plain.size() > static_cast<size_t>(INT_MAX)) {
    content.error = MidiReadError::Damaged;
    return content;
  }

  const QuietSmfLog quiet;
  smf_t* smf = smf_load_from_memory(plain.data(), static_cast<int>(plain.size()));
  if (smf == nullptr) {
    content.error = MidiReadError::Damaged;
    return content;
  }
  smf_rewind(smf);
  while (smf_event_t* event = smf_get_next_event(smf)) {
    if (event->midi_buffer_length < 2 || event->midi_buffer[0] < 0x80 || event->midi_buffer[0] >= 0xF0) continue;
    MidiChannelEvent e;
    e.seconds = event->time_seconds;
    e.status = event->midi_buffer[0];
    e.data1 = event->midi_buffer[1];
    e.data2 = event->midi_buffer_length > 2 ? event->midi_buffer[2] : 0;
    content.events.push_back(e);
  }
  content.lengthSeconds = smf_get_length_seconds(smf);
  deleteSmf(smf);
  return content;
}

bool isMidiFile(const std::string& fileName, const Bytes& content) {
  const std::string name = upperCase(fileName);
  if (endsWith(name, ".MID") || endsWith(name, ".MIDI") || endsWith(name, ".RMI")) return true;
  return hasTag(content, 0, "MThd") || (hasTag(content, 0, "RIFF") && hasTag(content, 8, "RMID"));
}
