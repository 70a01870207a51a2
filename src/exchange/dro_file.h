// DOSBox Raw OPL captures (.DRO): what DOSBox records of the writes a game
// makes to the AdLib chip, read and written as timed register writes.
#pragma once
#include <string>

#include "audio/opl_writes.h"
#include "platform/bytes.h"
#include "platform/result.h"

enum class DroHardware { Opl2 = 0, DualOpl2 = 1, Opl3 = 2 };

struct DroCapture {
  OplWrites writes;  // perSecond 1000: the times are milliseconds
  DroHardware hardware = DroHardware::Opl2;
};

enum class DroFaultKind { NotDro, UnknownVersion, Unsupported, Damaged, TooManyRegisters, TooLong };
struct DroFault {
  DroFaultKind kind = DroFaultKind::Damaged;
  std::string text;  // the cause as a sentence
};

// A capture of version 2.0 or of the older 0.1 layout. Every field is
// checked against the file: a damaged capture gives its fault, never more
// writes than the file holds.
Result<DroCapture, DroFault> readDroFile(const Bytes& file);

// The writes as a version 2.0 capture for an OPL2 (or an OPL3 when a write
// goes to the second bank): each write at its time rounded to the nearest
// millisecond, the rounding carried so the times never drift, and a closing
// delay up to the end. TooManyRegisters when more registers are written than
// the codemap can name (126), TooLong beyond the 32-bit count of milliseconds.
Result<Bytes, DroFault> writeDroFile(const OplWrites& writes);

// A time in units of perSecond as whole milliseconds, rounded to the nearest.
uint64_t millisecondsOf(uint64_t at, uint64_t perSecond);
