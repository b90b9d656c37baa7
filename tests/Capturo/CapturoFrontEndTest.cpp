// The channel table and the workstation's front end on the simulated board: the rows the codes
// enable, the control byte as the board's digital output receives it (one element, or the byte
// and its high half on the two-element board), the calibration pulse, the F0 register, the
// hardware settings analysis programs send, the age of the zero offsets and flow linearisation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CapturoTestSupport.h"
#include "DaqSimulation.h"
#include "LibRegistry.h"
#include "RecordChannel.h"

namespace torvi::test {
namespace {

// Row numbers come from the codes: "glo" lands on row 1, "myo" on row 2 and "oaf" on row 5. "wav3"
// still counts as the third acoustic channel, yet no row is enabled for it, so four codes leave
// three enabled rows.
TEST_F(CapturoTest, CodesEnableTheirRowsAndRenameTheSecondAndAuxiliaryRows) {
  ASSERT_TRUE(Start({"glo", "myo", "oaf", "wav3"}));
  CCapturoDoc* doc = Doc();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetAcousticCount(), 3);
  EXPECT_EQ(doc->GetAerodynamicCount(), 1);
  const RecordChannel& second = RecordChannel::At(RecordChannel::kSecond);
  EXPECT_EQ(second.code, FourCC("glo "));
  EXPECT_EQ(second.label, "E.G.G.");
  EXPECT_EQ(second.extension, "egg");
  EXPECT_EQ(second.firstGenerationExtension, "glo");
  EXPECT_EQ(RecordChannel::At(RecordChannel::kAux).code, FourCC("myo "));
  EXPECT_EQ(RecordChannel::At(RecordChannel::kAux).extension, "aux");
  std::vector<int> enabled;
  for (int row = 0; row < RecordChannel::kRows; ++row) {
    if (RecordChannel::At(row).enabled) enabled.push_back(row);
  }
  // The whole list is compared, so a row switched on by mistake fails here as well as one that is
  // missing.
  EXPECT_EQ(enabled, (std::vector<int>{1, 2, 5}));
  EXPECT_EQ(RecordChannel::At(RecordChannel::kWave).label, "Wave Channel 1");
  EXPECT_EQ(RecordChannel::At(RecordChannel::kHighPressure).label, "High Pressure");

  struct Case {
    const char* code;
    int on;
    int row;
    const char* rowCode;
    const char* label;
    const char* extension;
  } cases[] = {
      {"wav2", 1, 1, "wav2", "Wave Channel 2", "wa2"},
      {"glo ", 0, 1, "glo ", "E.G.G.", "egg"},
      {"aux ", 1, 2, "aux ", "Auxiliary", "aux"},
      {"naf ", 1, 6, "naf ", "Nasal airflow", "naf"},
      {"oaf ", 0, 5, "oaf ", "Oral airflow", "oaf"},
  };
  // The cases share one document and build on each other. "wav2" first turns row 1 into the second
  // wave channel, and "glo " then has to turn it back into E.G.G. although it comes with 0: a code
  // renames its row even while switching it off.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    doc->SetChannel(MakeFourCC(c.code[0], c.code[1], c.code[2], c.code[3]), c.on);
    const RecordChannel& row = RecordChannel::At(c.row);
    EXPECT_EQ(row.code, MakeFourCC(c.rowCode[0], c.rowCode[1], c.rowCode[2], c.rowCode[3]));
    EXPECT_EQ(row.enabled, c.on);
    EXPECT_EQ(row.label, c.label);
    EXPECT_EQ(row.extension, c.extension);
  }
  // A code without a row changes nothing.
  std::vector<std::pair<FOURCC, int>> before;
  for (const RecordChannel& row : RecordChannel::Table()) before.emplace_back(row.code, row.enabled);
  // Four blanks are tried as a code too, so an empty channel field must not match a row. All codes
  // are sent with 1, because a wrong match would then show as an enabled or renamed row.
  for (const char* code : {"wav3", "myo1", "paus", "    "}) doc->SetChannel(MakeFourCC(code[0], code[1], code[2], code[3]), 1);
  std::vector<std::pair<FOURCC, int>> after;
  for (const RecordChannel& row : RecordChannel::Table()) after.emplace_back(row.code, row.enabled);
  EXPECT_EQ(after, before);
}

TEST_F(CapturoTest, TheControlByteReachesBothBoardKinds) {
  struct Case {
    const char* board;
    const char* driver;
    bool twoElements;
  } cases[] = {{"DT9804", "DT9800", false}, {"DT3000", "DT3000", true}};
  // Each round starts the program afresh on another board. The ini file is written before Start
  // and the log cleared, so that the first value read back is the clearing 0 of this start and not
  // a leftover of the previous board.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.board);
    WriteDaqIni(BoardIni(c.board, c.driver));
    ClearDigitalLog();
    ASSERT_TRUE(Start({"wave", "int", "f0", "oaf", "naf", "iop"}));
    // Every range at its first option, linear weighting, register 1: bits 1 to 3 and 6.
    std::vector<int> first = ElementValues(ReadDigitalLog());
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(first[0], 0) << "the front end is cleared first";
    EXPECT_EQ(first.back(), 0x4E);
    // Option 1 of the intensity row adds bit 4 and leaves the others alone: 0x4E | 0x10 = 0x5E.
    View()->OnHardwareSetting(FourCC("int "), 1);
    const std::vector<DigitalWrite> writes = ReadDigitalLog();
    EXPECT_EQ(ElementValues(writes).back(), 0x5E);
    EXPECT_EQ(Doc()->GetControlByte(), 0x5E);
    const std::vector<int> high = ElementValues(writes, 1);
    if (c.twoElements) {
      // On the two-element board each write of the byte is paired with a write of its high half,
      // so both lists have equal length. 0x5E shifted right by four gives the 0x5 expected last.
      ASSERT_EQ(high.size(), ElementValues(writes).size());
      EXPECT_EQ(high.back(), 0x5);
      EXPECT_EQ(high.front(), 0);
    } else {
      EXPECT_TRUE(high.empty());
    }
    // The program is closed before the next round replaces the board's ini file.
    app_.reset();
  }
}

TEST_F(CapturoTest, RegisterFourIsWrittenAsThreeAndTheEggSourceSetsBitFive) {
  ASSERT_TRUE(Start({"/f0egg", "glo", "wave"}));
  // This is the usual starting byte 0x4E plus bit 5 for the EGG source: 0x4E | 0x20 = 0x6E.
  EXPECT_EQ(ElementValues(ReadDigitalLog()).back(), 0x6E);
  // The register sits in bits 6 and 7, which hold 0 to 3 only. Register 2 gives 2 << 6 = 0x80,
  // while 3 and 4 both give 0xC0 and differ only in the full scale, 1000 against 2000. Register 1
  // comes last because the check after the loop expects it to be still selected.
  struct Case {
    int reg;
    int bits;
    double fullScale;
  } cases[] = {{0, 0x00, 125.0}, {2, 0x80, 500.0}, {3, 0xC0, 1000.0}, {4, 0xC0, 2000.0}, {1, 0x40, 250.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reg);
    Doc()->SetF0Register(c.reg);
    // 0x2E is the starting byte 0x6E without bits 6 and 7, so the comparison also proves that the
    // EGG bit and bits 1 to 3 survive each change.
    EXPECT_EQ(ElementValues(ReadDigitalLog()).back(), 0x2E | c.bits);
    EXPECT_EQ(RecordChannel::At(RecordChannel::kF0).fullScale, c.fullScale);
  }
  // Beyond the five registers nothing moves, and no bit outside 6 and 7 is touched.
  const std::size_t count = ReadDigitalLog().size();
  Doc()->SetF0Register(5);
  Doc()->SetF0Register(-1);
  EXPECT_EQ(ReadDigitalLog().size(), count);
  EXPECT_EQ(Doc()->GetF0Register(), 1);
}

// With "/rtv" the start selects register 4 instead of 1. It is written as 3, so the byte is 0x0E |
// 0xC0 = 0xCE, and only the full scale of 2000 tells it from register 3.
TEST_F(CapturoTest, RealTimeSessionsUseTheHighestRegister) {
  ASSERT_TRUE(Start({"wave", "f0", "/rtv", "12"}));
  EXPECT_EQ(Doc()->GetF0Register(), 4);
  EXPECT_EQ(RecordChannel::At(RecordChannel::kF0).fullScale, 2000.0);
  EXPECT_EQ(ElementValues(ReadDigitalLog()).back(), 0xCE);
  EXPECT_EQ(Frame()->IsZoomed(), FALSE);
}

TEST_F(CapturoTest, TheCalibrationPulseHoldsBitZeroForFiftyMilliseconds) {
  ASSERT_TRUE(Start({"wave", "oaf"}));
  // The writes of the start are dropped here, so that writes[0] below is the rising edge of the
  // pulse.
  ClearDigitalLog();
  // Option -1 on the oral flow row is a request to calibrate, not a range. Bit 0 is added to the
  // current byte, 0x4E | 0x01 = 0x4F, and taken away again, so the selected ranges are the same
  // after the pulse.
  View()->OnHardwareSetting(FourCC("oaf "), -1);
  const std::vector<DigitalWrite> writes = ReadDigitalLog();
  ASSERT_GE(writes.size(), 2u);
  EXPECT_EQ(writes[0].value, 0x4F);
  EXPECT_EQ(writes[1].value, 0x4E);
  EXPECT_EQ(writes[1].ms - writes[0].ms, 50u);
  EXPECT_EQ(writes.back().value, 0x4E);
  // The view keeps the time of the request; it is compared with the test clock as it stands after
  // the pulse.
  EXPECT_EQ(View()->GetCalibrationRequest(), now_.load());
}

// The cases run in order on one program, and each expectation includes what earlier cases
// selected: the refused f0 options still show option 3 and 1000 from the first line. A refused
// option must leave selection, full scale and board alone. For "naf " -1 is simply out of range
// and sends no pulse, unlike for "oaf ".
TEST_F(CapturoTest, HardwareSettingsChangeOnlyOptionsWithinTheirRange) {
  ASSERT_TRUE(Start({"wave", "int", "f0", "oaf", "naf", "iop", "sgp"}));
  struct Case {
    const char* code;
    int option;
    int row;
    int selected;     // expected afterwards
    double fullScale; // expected afterwards
    bool written;     // the control byte is written again
  } cases[] = {
      {"f0  ", 3, RecordChannel::kF0, 3, 1000.0, true},
      {"f0  ", 5, RecordChannel::kF0, 3, 1000.0, false},
      {"f0  ", 8, RecordChannel::kF0, 3, 1000.0, false},
      {"f0  ", -1, RecordChannel::kF0, 3, 1000.0, false},
      {"int ", 1, RecordChannel::kIntensity, 1, 110.0, true},
      {"int ", 2, RecordChannel::kIntensity, 1, 110.0, false},
      {"oaf ", 1, RecordChannel::kOralFlow, 1, 10.0, true},
      {"oaf ", 2, RecordChannel::kOralFlow, 1, 10.0, false},
      {"oaf ", 0, RecordChannel::kOralFlow, 0, 2.0, true},
      {"naf ", 1, RecordChannel::kNasalFlow, 1, 3.0, true},
      {"iop ", 1, RecordChannel::kLowPressure, 1, 100.0, true},
      {"sgp ", 1, RecordChannel::kHighPressure, 1, 200.0, true},
      {"sgp ", 8, RecordChannel::kHighPressure, 1, 200.0, false},
      {"sgp ", -2, RecordChannel::kHighPressure, 1, 200.0, false},
      {"naf ", -1, RecordChannel::kNasalFlow, 1, 3.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.option));
    const std::size_t before = ReadDigitalLog().size();
    View()->OnHardwareSetting(MakeFourCC(c.code[0], c.code[1], c.code[2], c.code[3]), c.option);
    EXPECT_EQ(RecordChannel::At(c.row).selectedOption, c.selected);
    EXPECT_EQ(RecordChannel::At(c.row).fullScale, c.fullScale);
    // Only growth of the log is compared, not the number of entries, since one change may cause
    // more than one write.
    EXPECT_EQ(ReadDigitalLog().size() > before, c.written);
  }
  // Register 3, A curve, oral 2, nasal 3.0, low pressure 100: bits 1, 4, 6 and 7.
  EXPECT_EQ(ElementValues(ReadDigitalLog()).back(), 0xD2);
}

// Offsets count as fresh while their age is from 0 to 299 seconds. An age of 300 is too old, and a
// negative age, from a clock set back, is refused as well. A refused set leaves 0 in each channel.
TEST_F(CapturoTest, OffsetsAreReusedOnlyWithinFiveMinutesOfTheirZeroing) {
  ASSERT_TRUE(Start({"wave", "oaf"}));
  const std::int64_t zeroed = wallClock_;
  Doc()->SetOffsets(100, -200, 300, -32768);
  EXPECT_EQ(Doc()->GetOffset(FourCC("naf ")), -200);
  // Closing the program makes the next Start take the offsets from the registry, not from this
  // document.
  app_.reset();
  struct Case {
    const char* name;
    std::int64_t storedTime;  // what "Calibration" holds; 0: as SetOffsets wrote it
    std::int64_t now;
    bool reused;
  } cases[] = {
      {"at once", 0, zeroed, true},
      {"299 s later", 0, zeroed + 299, true},
      {"300 s later", 0, zeroed + 300, false},
      {"another day", 0, zeroed + 86400, false},
      {"zeroed in the future", 0, zeroed - 1, false},
      {"a millisecond count of the earlier form", 123456, zeroed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the stored time is replaced; the offsets beside it stay. If they come back as 0 it is
    // therefore the time that was refused.
    if (c.storedTime) {
      ASSERT_TRUE(Start({"wave"}));
      LibRegistry::GetInstance()->WriteProfileInt("Calibration", static_cast<int>(c.storedTime));
      app_.reset();
    }
    // The clock is set before Start because the age is judged while the program starts.
    wallClock_ = c.now;
    ASSERT_TRUE(Start({"wave", "oaf"}));
    EXPECT_EQ(Doc()->GetOffset(FourCC("oaf ")), c.reused ? 100 : 0);
    EXPECT_EQ(Doc()->GetOffset(FourCC("naf ")), c.reused ? -200 : 0);
    EXPECT_EQ(Doc()->GetOffset(FourCC("iop ")), c.reused ? 300 : 0);
    // The registry reads -32768 as a missing value: that offset comes back as 0.
    EXPECT_EQ(Doc()->GetOffset(FourCC("sgp ")), 0);
    app_.reset();
    // Puts back a valid time and offsets, with the clock returned to the moment of zeroing, so
    // that a case added below this one finds the state the first cases had.
    if (c.storedTime) {
      wallClock_ = zeroed;
      ASSERT_TRUE(Start({"wave"}));
      Doc()->SetOffsets(100, -200, 300, -32768);
      app_.reset();
    }
  }
}

// The offset is subtracted and the result held at the limits of a short instead of wrapping:
// -32000 - 1000 would be -33000 and becomes -32768, and 32000 + 1000 becomes 32767. The speech
// channel has no offset, so its samples pass unchanged.
TEST_F(CapturoTest, OffsetsAreRemovedWithinSixteenBitsFromTheAerodynamicChannelsOnly) {
  ASSERT_TRUE(Start({"wave", "oaf"}));
  Doc()->SetOffsets(1000, -1000, 0, 5);
  short oral[] = {0, 1000, -32000, 32767};
  Doc()->RemoveOffset(FourCC("oaf "), 4, oral);
  EXPECT_EQ(std::vector<short>(oral, oral + 4), (std::vector<short>{-1000, 0, -32768, 31767}));
  short nasal[] = {32000, -5};
  Doc()->RemoveOffset(FourCC("naf "), 2, nasal);
  EXPECT_EQ(std::vector<short>(nasal, nasal + 2), (std::vector<short>{32767, 995}));
  short wave[] = {1000, -1000};
  Doc()->RemoveOffset(FourCC("wave"), 2, wave);
  EXPECT_EQ(std::vector<short>(wave, wave + 2), (std::vector<short>{1000, -1000}));
}

TEST(CapturoFlow, LinearisationFollowsTheRangesCurve) {
  struct Case {
    double fullScale;
    short in;
    short out;
  } cases[] = {
      {10.0, 32767, 32767},  {10.0, 0, 0},          {10.0, 16384, 20958}, {10.0, 3277, 7396},
      {3.0, 16384, 19447},   {3.0, 32767, 32738},   {2.0, 3277, 6586},    {2.0, 32767, 32767},
      {2.0, -32768, -32768}, {0.5, 12345, 12345},   {0.5, -32768, -32768}, {0.5, 32767, 32767},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CCapturoDoc::LinearizeFlowValue(c.fullScale, c.in), c.out) << c.fullScale << " " << c.in;
  }
  // Inhaled flow mirrors exhaled flow on every range.
  for (double fullScale : {2.0, 3.0, 10.0}) {
    // -32768 is left out because its mirror image does not fit a short; the table above covers it.
    for (short v : {1, 500, 8000, 20000, 30000}) {
      EXPECT_EQ(CCapturoDoc::LinearizeFlowValue(fullScale, static_cast<short>(-v)),
                -CCapturoDoc::LinearizeFlowValue(fullScale, v))
          << fullScale << " " << v;
    }
  }
  // The block form gives the value form's results in place, and grows with the flow.
  std::vector<short> block = {-20000, -100, 0, 100, 20000, 30000};
  // The block is overwritten in place, so the inputs are copied first for the comparison with the
  // value form.
  const std::vector<short> input = block;
  CCapturoDoc::LinearizeFlow(2.0, static_cast<long>(block.size()), block.data());
  for (std::size_t i = 0; i < block.size(); ++i) {
    EXPECT_EQ(block[i], CCapturoDoc::LinearizeFlowValue(2.0, input[i]));
    if (i > 0) {
      // Strict growth matters across zero too, where the mirrored halves of the curve meet.
      EXPECT_GT(block[i], block[i - 1]);
    }
  }
}

// The fault is set before Start, since the subsystem is claimed during the start. A failed start
// writes nothing to the board and leaves a main window that exists but is not shown.
TEST_F(CapturoTest, AFrontEndHeldElsewhereStopsTheStart) {
  daq::Faults faults;
  faults.subsystemBusy = true;
  daq::SetInjectedFaults(faults);
  EXPECT_FALSE(Start({"wave"}));
  // Whether a document is left after the failed start is open; if there is one, it must know that
  // the front end is unavailable.
  if (Doc()) {
    EXPECT_TRUE(Doc()->IsFrontEndUnavailable());
  }
  EXPECT_TRUE(ReadDigitalLog().empty());
  ASSERT_NE(app_->m_pMainWnd, nullptr);
  EXPECT_FALSE(app_->m_pMainWnd->IsWindowVisible());
}

}  // namespace
}  // namespace torvi::test
