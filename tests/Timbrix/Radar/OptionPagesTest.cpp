// The signal, statistics and radar option pages driven without a window: exchange and range
// checks, the change flags they hand to the engine, Reset, Defaults and "Set as defaults".
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DlgPropRadar.h"
#include "DlgPropSignal.h"
#include "DlgPropStat.h"
#include "LibRegistry.h"
#include "UserMessage.h"

namespace {

class OptionPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static_cast<TimbrixPageSettings&>(engine) = timbrix::BuiltInSettings();
    previous = torvi::SetUserMessagePresenter([this](const torvi::UserMessage& m) {
      messages.push_back(m.text);
      return torvi::IDOK;
    });
  }
  void TearDown() override { torvi::SetUserMessagePresenter(previous); }

  LibRegistry registry{"Kalimo"};
  TimbrixSettings engine;
  std::vector<std::string> messages;
  torvi::UserMessagePresenter previous;
};

TEST_F(OptionPagesTest, SignalPageRefusesZoneSizesOutsideItsRangeAndHandsANewOneToTheEngine) {
  engine.selectionZoneSize = 750.9f;
  engine.zoneSizeChanged = 1;
  engine.displayIntensity = 0;
  CDlgPropSignal page(&engine);
  EXPECT_EQ(page.GetCopy().zoneSizeChanged, 0);
  EXPECT_EQ(page.GetControls().zoneSize, "750");
  EXPECT_EQ(page.GetControls().intensity, 0);
  for (const char* refused : {"19", "100001", "abc", ""}) {
    messages.clear();
    page.GetControls().zoneSize = refused;
    EXPECT_FALSE(page.UpdateData(TRUE)) << refused;
    EXPECT_EQ(messages.size(), 1u) << refused;
    EXPECT_EQ(page.zoneSize, 750);
  }
  page.GetControls().zoneSize = "20";
  page.OnZoneSizeChanged();
  page.GetControls().intensity = 1;
  page.OnDisplayChanged();
  EXPECT_TRUE(page.IsModified());
  ASSERT_TRUE(page.UpdateData(TRUE));
  EXPECT_EQ(engine.selectionZoneSize, 750.9f);  // nothing reaches the engine before OK
  page.OnOK();
  EXPECT_EQ(engine.selectionZoneSize, 20.0f);
  EXPECT_EQ(engine.zoneSizeChanged, 1);
  EXPECT_EQ(engine.signalPageChanged, 1);
  EXPECT_EQ(engine.ticksChanged, 0);
  EXPECT_EQ(engine.displayIntensity, 1);
}

TEST_F(OptionPagesTest, SignalPageResetSetAsDefaultsAndDefaults) {
  engine.displayF0 = 0;
  engine.selectionZoneSize = 300;
  CDlgPropSignal page(&engine);
  page.GetControls().keepAsDefault = 1;
  ASSERT_TRUE(page.UpdateData(TRUE));
  page.OnOK();
  EXPECT_EQ(page.GetControls().keepAsDefault, 0);
  EXPECT_EQ(registry.GetProfileInt("DisplayF0", 7), 0);
  EXPECT_STREQ(registry.GetProfileString("SelectionZoneSize", ""), "300.000000");

  page.OnReset();
  EXPECT_EQ(page.GetControls().f0, 1);
  EXPECT_EQ(page.GetControls().zoneSize, "1000");
  EXPECT_EQ(page.GetCopy().signalPageChanged, 1);
  EXPECT_EQ(page.GetCopy().zoneSizeChanged, 1);
  page.OnDefaults();
  EXPECT_EQ(page.GetControls().f0, 0);
  EXPECT_EQ(page.GetControls().zoneSize, "300");
}

TEST_F(OptionPagesTest, SignalPageDefaultsTakeShownSwitchesWhenTheProfileLacksThem) {
  for (const char* key : {"DisplayF0", "DisplaySpeech", "DisplayIntensity", "DisplayOralAirflow"})
    registry.WriteProfileInt(key, -32768);  // reads as missing
  registry.WriteProfileString("SelectionZoneSize", "");
  CDlgPropSignal page(&engine);
  page.GetControls().f0 = 0;
  page.OnDefaults();
  EXPECT_EQ(page.GetControls().f0, 1);
  EXPECT_EQ(page.GetControls().speech, 1);
  EXPECT_EQ(page.GetControls().zoneSize, "1000");
}

TEST_F(OptionPagesTest, StatisticsPageShowIndexFollowsTheSelectedRowAndReachesTheEngine) {
  CDlgPropStat page(&engine);
  using S = timbrix::StatSection;
  auto& c = page.GetControls();
  EXPECT_EQ(c.List(S::F0).items.size(), 7u);
  EXPECT_EQ(c.List(S::Intensity).items.size(), 6u);
  EXPECT_EQ(c.List(S::Airflow).items.size(), 4u);
  EXPECT_EQ(c.List(S::Noise).items.size(), 5u);
  EXPECT_EQ(c.List(S::F0).items[6], "jitter ratio");
  EXPECT_EQ(c.List(S::F0).selection, -1);

  // Without a selected row the click marks the page changed and changes no row.
  c.List(S::F0).showIndex = 0;
  page.OnShowIndex(S::F0);
  EXPECT_TRUE(page.IsModified());
  for (int flag : page.GetCopy().showIndexF0) EXPECT_EQ(flag, 1);

  c.List(S::F0).selection = 6;
  page.OnRowSelected(S::F0);
  EXPECT_EQ(c.List(S::F0).showIndex, 1);
  c.List(S::F0).showIndex = 0;
  page.OnShowIndex(S::F0);
  c.List(S::Noise).selection = 4;
  c.List(S::Noise).showIndex = 0;
  page.OnShowIndex(S::Noise);
  ASSERT_TRUE(page.UpdateData(TRUE));
  page.OnOK();
  EXPECT_EQ(engine.showIndexF0[6], 0);
  EXPECT_EQ(engine.showIndexF0[5], 1);
  EXPECT_EQ(engine.showIndexNoise[4], 0);
  EXPECT_EQ(engine.resultsPageChanged, 1);

  // Reset shows every row of every table again.
  CDlgPropStat again(&engine);
  again.OnReset();
  again.OnOK();
  for (int flag : engine.showIndexF0) EXPECT_EQ(flag, 1);
  for (int flag : engine.showIndexNoise) EXPECT_EQ(flag, 1);
}

TEST_F(OptionPagesTest, StatisticsPageRangeChecks) {
  CDlgPropStat page(&engine);
  auto& c = page.GetControls();
  struct Case {
    const char* distrib;
    const char* plots;
    const char* fft;
    bool accepted;
  };
  const Case cases[] = {{"1", "100", "128", true},   {"0", "10", "1024", false}, {"10", "101", "1024", false},
                        {"10", "10", "127", false},   {"10", "10", "65537", false}, {"10", "10", "1000", true}};
  for (const Case& k : cases) {
    c.percentDistribF0 = k.distrib;
    c.percentPlotsF0 = k.plots;
    c.meanFFTwinsize = k.fft;
    EXPECT_EQ(page.UpdateData(TRUE) != FALSE, k.accepted) << k.distrib << " " << k.plots << " " << k.fft;
  }
  EXPECT_EQ(page.meanFFTwinsize, 1000);  // not a power of two, still taken
}

TEST_F(OptionPagesTest, StatisticsPageSetAsDefaultsThenDefaultsBringsTheFlagsBack) {
  CDlgPropStat page(&engine);
  using S = timbrix::StatSection;
  auto& c = page.GetControls();
  c.List(S::Intensity).selection = 2;
  c.List(S::Intensity).showIndex = 0;
  page.OnShowIndex(S::Intensity);
  c.showSpectrum = 0;
  c.meanFFTwinsize = "2048";
  c.keepAsDefault = 1;
  ASSERT_TRUE(page.UpdateData(TRUE));
  page.OnOK();
  EXPECT_EQ(registry.GetProfileInt("showindexint2", 9), 0);
  EXPECT_EQ(registry.GetProfileInt("MeanFFTwinsize", 9), 2048);

  CDlgPropStat fresh(&engine);
  fresh.OnReset();
  EXPECT_EQ(fresh.GetCopy().showIndexInt[2], 1);
  fresh.OnDefaults();
  EXPECT_EQ(fresh.GetCopy().showIndexInt[2], 0);
  EXPECT_EQ(fresh.GetControls().showSpectrum, 0);
  EXPECT_EQ(fresh.GetControls().meanFFTwinsize, "2048");
}

TEST_F(OptionPagesTest, RadarPageListsTheIndicesAndEditsOnlyTheSelectedRow) {
  engine.radarChanged = 1;
  timbrix::CopyText(engine.radarIndices[11].unit, "cm3/s/dB per breath");
  CDlgPropRadar page(&engine);
  EXPECT_EQ(engine.radarChanged, 0);
  auto& c = page.GetControls();
  ASSERT_EQ(c.rows.size(), 13u);
  EXPECT_EQ(c.columns.size(), 5u);
  EXPECT_EQ(c.rows[1].normality, "0.003");
  EXPECT_EQ(c.rows[1].maximum, "0.01");
  EXPECT_EQ(c.rows[0].show, "");
  EXPECT_EQ(c.rows[1].show, "X");
  EXPECT_EQ(c.rows[11].unit, "cm3/s/dB per br");  // the list's entries hold fifteen characters
  EXPECT_EQ(c.rows[11].unit.size(), 15u);

  // No row selected: editing changes nothing.
  c.normality = "99";
  page.OnNormalityChanged();
  EXPECT_FALSE(page.IsModified());
  EXPECT_EQ(c.rows[3].normality, "8");

  page.OnItemChanged(3, true);
  EXPECT_EQ(c.indexLabel, "jitter ratio");
  EXPECT_EQ(c.normality, "8");
  c.normality = "9.5";
  page.OnNormalityChanged();
  c.show = 0;
  page.OnShowClicked();
  EXPECT_TRUE(page.IsModified());
  ASSERT_TRUE(page.UpdateData(TRUE));
  page.OnOK();
  EXPECT_EQ(engine.radarChanged, 1);
  EXPECT_EQ(engine.radarIndices[3].normality, 9.5);
  EXPECT_EQ(engine.radarIndices[3].display, 0);
  EXPECT_STREQ(engine.radarIndices[11].unit, "cm3/s/dB per br");
}

TEST_F(OptionPagesTest, RadarPageSetAsDefaultsStoresAllValueTextsAndDefaultsBringsThemBack) {
  CDlgPropRadar page(&engine);
  auto& c = page.GetControls();
  page.OnItemChanged(8, true);
  c.maximum = "5";
  page.OnMaximumChanged();
  c.keepAsDefault = 1;
  ASSERT_TRUE(page.UpdateData(TRUE));
  page.OnOK();
  EXPECT_STREQ(registry.GetProfileString("IndexVal8", ""), "70 5 1");
  EXPECT_STREQ(registry.GetProfileString("IndexVal0", ""), "0.3 4 0");
  EXPECT_STREQ(registry.GetProfileString("IndexVal12", ""), "0.2 0.5 1");

  page.OnReset();
  EXPECT_EQ(c.rows[8].maximum, "0");
  page.OnDefaults();
  EXPECT_EQ(c.rows[8].maximum, "5");
  EXPECT_EQ(c.rows[3].unit, "\xB0/oo");
  EXPECT_EQ(page.GetCopy().radarChanged, 1);
}

}  // namespace
