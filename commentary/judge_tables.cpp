/*
 * Holds the weighted clip and phrase data behind the spoken and written commentary, plus the
 * function that gathers the clip ids. The CLIPS macro turns pairs of id and weight into a
 * ClipList, and the four mistake verdicts bundle such lists in the order in which Verdict declares
 * its fields. PHRASES does the same for texts, but fills its arrays at start-up. kAll names the
 * lists whose entries are clip ids and CommentaryClipIds flattens it, so a new list of clips must
 * be entered there too. Nothing here changes the data after start-up.
 */
#include "commentary/judge_tables.h"

#include <algorithm>
#include <iterator>

// Compares ids only, so entries of weight 0 count as members and the IDS sets work here. An empty
// list gives false. Id 0 is matched like any other: kSmallO contains it through its last entry,
// while the IDS sets do not.
bool ClipList::Contains(std::uint16_t id) const {
    for (int i = 0; i < count; ++i)
        if (entries[i].id == id)
            return true;
    return false;
}

namespace clips {

// The count comes from the array itself, so a pair can be added or dropped without touching a
// number. Lists that the header declares extern are visible to other files; the rest, being const
// at namespace scope, stay private to this one. At least one entry is needed, since an array
// cannot be empty; kNone serves as the empty list.
#define CLIPS(name, ...)                                        \
    static const WeightedEntry name##Entries[] = {__VA_ARGS__}; \
    const ClipList name {                                       \
        name##Entries, int(std::size(name##Entries))            \
    }

// A set of ids (weights unused).
#define IDS(name, ...) CLIPS(name, __VA_ARGS__)

// ---- Announcements and the book phase ----
CLIPS(kFirstPlyLeadIn, {5034, 30}, {5035, 20}, {5036, 20}, {5225, 30});
// The entries 0 and 1 are branch numbers here, not clips, weighted 75 against 25. This list,
// kAnnounceChoice and kTimeLossChoice therefore stay out of kAll, where the 1 would be taken for a
// clip id.
CLIPS(kLeadInChoice, {0, 75}, {1, 25});
CLIPS(kLeadInShared, {2145, 70}, {2152, 30});
// A clip may stand in a list more than once and its weights then add up: 2209 has 33 + 34 = 67 of
// 100.
CLIPS(kLeadInOdd, {2209, 33}, {2217, 33}, {2209, 34});
CLIPS(kLeadInEven, {2072, 25}, {2076, 25}, {2072, 50});
CLIPS(kAnnounceChoice, {0, 66}, {1, 34});
CLIPS(kAnnounceShared, {2127, 30}, {2128, 25}, {2145, 35}, {2152, 10});
// 2209 comes to 22 + 20 = 42 of 100 through its two entries.
CLIPS(kAnnounceOdd, {2209, 22}, {2200, 23}, {2201, 2}, {2214, 23}, {2215, 2}, {2217, 8},
      {2209, 20});
// 2072 comes to 20 + 40 = 60 of 100, three times the weight of 2062 or of 2076.
CLIPS(kAnnounceEven, {2062, 20}, {2072, 20}, {2076, 20}, {2072, 40});
// Clips that are named by a constant instead of being picked. They are gathered so that kAll
// covers them, which is why every weight is 0 and Pick has no use for this list. A new constant
// clip needs an entry here, or CommentaryClipIds will not report it.
static const WeightedEntry kFixedEntries[] = {
    {kLongCastleOdd, 0},  {kLongCastleEven, 0},  {kShortCastleOdd, 0},  {kShortCastleEven, 0},
    {kMateMark, 0},       {kCheckMark, 0},       {kSayLongCastle, 0},   {kSayShortCastle, 0},
    {kTimeLossOdd, 0},    {kTimeLossEven, 0},    {kTimeLossUser, 0},    {kTimeLossComputer, 0},
    {kStalemateFirst, 0}, {kOppBlunderWhite, 0}, {kOppBlunderBlack, 0},
};
static const ClipList kFixed{kFixedEntries, int(std::size(kFixedEntries))};

// ---- Game ends ----
CLIPS(kUserMates, {2188, 4}, {2190, 4}, {2809, 4}, {4277, 4}, {3644, 4}, {5564, 4}, {5566, 4},
      {5567, 4}, {5569, 4}, {5570, 4}, {5571, 5}, {5572, 5}, {5574, 5}, {5575, 5}, {5578, 5},
      {5579, 5}, {5580, 5}, {5581, 5}, {5585, 5}, {5586, 5}, {5591, 5}, {5595, 5});
CLIPS(kResignOdd, {4990, 15}, {4960, 35}, {5301, 50});
CLIPS(kResignEven, {4964, 15}, {4957, 35}, {5300, 50});
CLIPS(kTimeLossChoice, {0, 15}, {1, 85});
CLIPS(kEnd100, {5381, 50}, {4969, 50});
CLIPS(kEndDraw, {2851, 25}, {5288, 75});
// With a single entry the pick has no choice but 4959. The same clip stands in kEndStalemate, and
// CommentaryClipIds drops the repeat.
CLIPS(kEndFifty, {4959, 100});
CLIPS(kEndStalemate, {4949, 30}, {4958, 35}, {4959, 35});
CLIPS(kEndInsufficient, {2850, 50}, {5287, 50});

// ---- The user's verdicts ----
CLIPS(kSmallO, {2162, 5}, {2021, 5}, {2035, 5}, {2036, 5}, {4753, 5}, {4756, 20}, {4715, 20},
      {4744, 15}, {4645, 10}, {4127, 10}, {0, 0});
// The closing {0, 0} carries no weight: 4 x 17 + 2 x 16 = 100 lies on the clips alone. Silence has
// a share only where id 0 has a weight of its own, as in kSmallBeforeM.
CLIPS(kSmallA, {4624, 17}, {4623, 17}, {4617, 17}, {4616, 17}, {4615, 16}, {3974, 16}, {0, 0});
// All five ids are openers in kSmallO. An id that the opener list lacks would have no effect here.
IDS(kSmallS, {2162, 0}, {2021, 0}, {2035, 0}, {2036, 0}, {4753, 0});
// Clip 5222 is absent, which fits the small mistake having kNone for the clip after the middle
// one.
CLIPS(kSmallM, {2093, 6}, {2114, 6}, {2153, 6}, {2177, 6}, {2045, 6}, {2670, 6}, {4639, 6},
      {4748, 6}, {4747, 6}, {4733, 6}, {4706, 5}, {4734, 5}, {4692, 5}, {4694, 5}, {4693, 5},
      {4633, 2}, {4699, 2}, {4755, 2}, {4682, 2}, {5718, 2}, {5721, 2}, {4728, 1}, {4731, 1},
      {4185, 1}, {0, 0});
// Each id here must also be in kSmallM to matter. Their weights there are 2 + 2 + 2 + 6 + 6 = 18
// of 100, so fewer than one middle clip in five asks for a clip before it.
IDS(kSmallBeforeWhen, {5718, 0}, {5721, 0}, {4633, 0}, {2177, 0}, {4639, 0});
// Half of the weight is on 0, so a middle clip from kSmallBeforeWhen may still be spoken without
// anything before it.
CLIPS(kSmallBeforeM, {2108, 37}, {4716, 3}, {4719, 10}, {0, 50});
// Seven clips of weight 7 make 49, against 51 for silence. They are the same seven clips as in
// kMistakeX1.
CLIPS(kSmallX1, {3178, 7}, {4628, 7}, {3181, 7}, {4630, 7}, {3179, 7}, {4631, 7}, {4632, 7},
      {0, 51});
CLIPS(kSmallX1White, {3170, 33}, {4618, 33}, {4619, 34});
CLIPS(kSmallX1Black, {3141, 33}, {4607, 34}, {4608, 33});
CLIPS(kSmallX2, {3162, 33}, {3163, 34}, {4604, 33}, {0, 0});
// Silence weighs 66 of 100 here, 26 in kMistakeZ and 30 in kBigZ; the blunder has kNone in this
// place.
CLIPS(kSmallZ, {3544, 3}, {3875, 3}, {3908, 3}, {3885, 2}, {3932, 2}, {3918, 2}, {4720, 2},
      {4722, 2}, {4737, 2}, {4721, 2}, {4736, 2}, {4650, 2}, {4773, 1}, {4655, 1}, {2705, 1},
      {5208, 2}, {5188, 2}, {0, 66});

CLIPS(kMistakeO, {4679, 7}, {4715, 7}, {4760, 6}, {4758, 6}, {2037, 6}, {2096, 5}, {2099, 5},
      {2171, 5}, {2189, 5}, {5716, 5}, {4295, 5}, {4772, 5}, {4669, 5}, {4658, 5}, {4659, 5},
      {4757, 4}, {5720, 3}, {3218, 3}, {2167, 2}, {5240, 3}, {5256, 3}, {0, 0});
// Silence can come in twice for a lead-in: through the roll against k and through the 63 on id 0
// here. With k at 7 and even rolls from 1 to 10, a lead-in is heard in about 0.4 x 0.37, or 15 of
// 100 cases.
CLIPS(kMistakeL, {4762, 5}, {4750, 5}, {4651, 5}, {4649, 10}, {4647, 10}, {4680, 2}, {0, 63});
CLIPS(kMistakeA, {4624, 5}, {4623, 5}, {4617, 5}, {4616, 5}, {5236, 5}, {5246, 10}, {5258, 5},
      {3976, 10}, {4178, 10}, {4235, 10}, {2859, 10}, {2891, 10}, {5236, 5}, {4188, 5}, {0, 0});
// Both are openers in kMistakeO with weight 5 each, so the middle clip is left out after about one
// opener in ten.
IDS(kMistakeS, {2189, 0}, {4772, 0});
// 5222 has the largest weight, 17 of 100. It is the clip that calls for one from kMistakeAfterM,
// so removing it here would also silence that list. kBigM and kBlunderM are tied to their own
// lists in the same way.
CLIPS(kMistakeM, {5222, 17}, {2670, 8}, {2020, 8}, {4640, 8}, {4666, 8}, {4667, 8}, {4699, 7},
      {2114, 5}, {2056, 5}, {2606, 5}, {4682, 5}, {4227, 3}, {2687, 3}, {2093, 2}, {4755, 2},
      {5721, 2}, {5718, 2}, {4728, 1}, {4731, 1}, {0, 0});
// 2020 stands twice and has 10 + 10 = 20 of 100, while silence has 8.
CLIPS(kMistakeAfterM, {2670, 10}, {2093, 10}, {2114, 10}, {2177, 10}, {2020, 10}, {2045, 10},
      {2020, 10}, {2056, 10}, {2606, 10}, {4227, 2}, {0, 8});
// Used by kMistake, kBigMistake and kBlunder alike, as is kMistakeX2, so a changed weight is heard
// in all three. Unlike kSmallX1 it gives silence no weight.
CLIPS(kMistakeX1, {3178, 14}, {4628, 14}, {3181, 14}, {4630, 14}, {3179, 14}, {4631, 15},
      {4632, 15}, {0, 0});
CLIPS(kMistakeX2, {4600, 10}, {4611, 10}, {4609, 10}, {4613, 30}, {4610, 10}, {4612, 10},
      {3161, 10}, {0, 10});
CLIPS(kMistakeZ, {3885, 6}, {3932, 6}, {3918, 6}, {4720, 6}, {4722, 6}, {4737, 2}, {4721, 6},
      {4736, 6}, {2705, 6}, {5208, 6}, {5188, 6}, {3544, 3}, {3875, 3}, {3908, 3}, {4650, 1},
      {4773, 1}, {4655, 1}, {0, 26});

CLIPS(kBigO, {2037, 8}, {2096, 8}, {2099, 9}, {2171, 8}, {4660, 9}, {4691, 9}, {4690, 9}, {5617, 8},
      {5618, 8}, {5620, 8}, {5619, 3}, {4764, 3}, {2099, 3}, {3205, 1}, {4770, 2}, {2167, 1},
      {5720, 1}, {5632, 1}, {5237, 1}, {0, 0});
CLIPS(kBigL, {4762, 10}, {4750, 10}, {4697, 10}, {4671, 10}, {4651, 3}, {4649, 3}, {4647, 3},
      {4680, 1}, {0, 50});
CLIPS(kBigA, {4624, 5}, {4623, 5}, {4617, 5}, {4616, 5}, {5236, 10}, {5246, 10}, {5258, 10},
      {3976, 10}, {4178, 10}, {4235, 10}, {2859, 10}, {2891, 10}, {0, 0});
CLIPS(kBigM, {5222, 15}, {2056, 5}, {4227, 5}, {5718, 5}, {2670, 5}, {2093, 5}, {2114, 5},
      {2177, 5}, {2020, 5}, {2045, 5}, {2089, 1}, {2606, 5}, {4698, 5}, {4725, 5}, {4635, 5},
      {4726, 5}, {4668, 5}, {4699, 4}, {2687, 1}, {4755, 1}, {4682, 1}, {4728, 1}, {4731, 1},
      {0, 0});
CLIPS(kBigAfterM, {2670, 8}, {2606, 8}, {2093, 8}, {2114, 8}, {2056, 8}, {2177, 9}, {4712, 9},
      {2020, 9}, {2045, 9}, {2020, 8}, {4227, 8}, {0, 8});
CLIPS(kBigZ, {3544, 5}, {3875, 5}, {3908, 5}, {3885, 5}, {3932, 5}, {3918, 5}, {4720, 5}, {4722, 5},
      {4737, 2}, {4721, 5}, {4736, 5}, {2705, 5}, {5208, 5}, {5188, 5}, {4650, 1}, {4773, 1},
      {4655, 1}, {0, 30});

// Some openers, such as 2037, 2099 and 5720, also stand in kMistakeO and kBigO. Such sharing
// between lists is the reason why CommentaryClipIds has to remove duplicates.
CLIPS(kBlunderO, {3705, 7}, {4759, 7}, {4767, 7}, {4661, 7}, {4688, 7}, {4765, 6}, {4656, 6},
      {4662, 6}, {4663, 6}, {5633, 6}, {5716, 3}, {2037, 3}, {2099, 3}, {2167, 2}, {5720, 2},
      {5073, 3}, {4657, 3}, {4689, 2}, {5627, 2}, {4777, 1}, {5621, 1}, {5622, 1}, {5623, 1},
      {5624, 1}, {5625, 1}, {5626, 1}, {3389, 1}, {4777, 1}, {5630, 1}, {3834, 1}, {4123, 1},
      {0, 0});
CLIPS(kBlunderL, {4651, 5}, {4649, 5}, {4647, 5}, {4762, 5}, {4750, 5}, {4680, 5}, {0, 70});
CLIPS(kBlunderA, {4624, 10}, {4623, 5}, {4617, 5}, {4616, 5}, {5236, 10}, {5246, 10}, {5258, 5},
      {3976, 10}, {4178, 10}, {4235, 10}, {2859, 10}, {2891, 10}, {0, 0});
CLIPS(kBlunderM, {5222, 17}, {2089, 3}, {4227, 5}, {5718, 5}, {2093, 5}, {2114, 5}, {2045, 5},
      {2606, 5}, {4634, 5}, {4626, 5}, {4695, 5}, {4670, 5}, {4629, 5}, {4638, 5}, {4699, 7},
      {4724, 3}, {4755, 3}, {4682, 2}, {4627, 1}, {4614, 1}, {4728, 1}, {4731, 1}, {4017, 1},
      {0, 0});
CLIPS(kBlunderAfterM, {2093, 11}, {2114, 11}, {2020, 11}, {2045, 11}, {2020, 11}, {2056, 11},
      {2606, 11}, {4227, 11}, {0, 12});
// An empty list stands for a part that a verdict does not have. Pick then returns 0 without
// calling WeightedPick, and Contains returns false, so no pointer is followed.
static const ClipList kNone{};

CLIPS(kFollowUpA, {3139, 50}, {4605, 50});
CLIPS(kFollowUpB, {4621, 50}, {4620, 50});
// This set and kFollowX1B split the seven clips of kSmallX1 and kMistakeX1 between them, with none
// in both. A clip added to either X1 list belongs in one of the two sets as well, or it will match
// neither.
IDS(kFollowX1A, {3178, 0}, {4628, 0}, {3181, 0}, {4630, 0});
IDS(kFollowX1B, {3179, 0}, {4631, 0}, {4632, 0});
CLIPS(kBlunderSting, {4709, 17}, {4673, 17}, {4749, 17}, {4707, 17}, {3472, 16}, {5253, 16},
      {0, 0});

CLIPS(kOnlyMove, {3230, 2}, {4675, 2}, {4678, 2}, {4674, 2}, {4664, 3}, {4705, 3}, {4740, 3},
      {4768, 3}, {4214, 3}, {4375, 3}, {2742, 4}, {4377, 4}, {4364, 4}, {2743, 4}, {2581, 1},
      {3224, 3}, {5598, 3}, {5599, 3}, {5600, 3}, {5601, 1}, {5602, 3}, {5603, 1}, {5604, 3},
      {5605, 5}, {5606, 3}, {5607, 1}, {5608, 3}, {5609, 3}, {5610, 3}, {5611, 3}, {5612, 3},
      {5613, 3}, {5614, 4}, {5615, 3}, {5616, 3}, {0, 0});
// Several ids, among them 2188, 2809 and 5564, are in kUserMates too, so replacing a clip means
// looking in both lists.
CLIPS(kBestMove, {2328, 1}, {2082, 1}, {2086, 1}, {2087, 1}, {3819, 1}, {2356, 1}, {2164, 1},
      {2794, 1}, {2188, 1}, {2190, 1}, {2230, 1}, {2470, 1}, {4197, 1}, {4198, 1}, {3626, 1},
      {2809, 1}, {4277, 1}, {4363, 1}, {4293, 1}, {4301, 1}, {4291, 1}, {3706, 1}, {4142, 1},
      {4122, 1}, {3835, 1}, {5254, 1}, {4044, 2}, {4359, 1}, {4053, 1}, {5104, 1}, {3644, 1},
      {3189, 2}, {4644, 2}, {4686, 1}, {4704, 2}, {4779, 2}, {4742, 2}, {4763, 2}, {4703, 2},
      {4714, 2}, {4702, 2}, {4708, 2}, {4676, 2}, {4730, 2}, {4685, 1}, {4743, 2}, {4778, 2},
      {4696, 2}, {5563, 1}, {5564, 1}, {5565, 1}, {5566, 1}, {5567, 1}, {5568, 1}, {5569, 1},
      {5570, 1}, {5571, 1}, {5572, 1}, {5573, 1}, {5574, 1}, {5575, 1}, {5576, 1}, {5577, 1},
      {5578, 1}, {5579, 1}, {5580, 1}, {5581, 1}, {5582, 1}, {5583, 1}, {5584, 1}, {5585, 1},
      {5586, 1}, {5587, 1}, {5588, 1}, {5589, 1}, {5590, 1}, {5591, 1}, {5592, 1}, {5593, 1},
      {5594, 1}, {5595, 1}, {5596, 1}, {5597, 1}, {4299, 1}, {0, 0});

// ---- The computer's verdicts ----
CLIPS(kOppMistakeOpener, {3204, 6}, {4687, 6}, {4769, 6}, {4741, 6}, {4780, 6}, {4735, 5},
      {4771, 5}, {5640, 5}, {5642, 5}, {4710, 4}, {5636, 4}, {5637, 4}, {5638, 3}, {5639, 3},
      {2037, 3}, {2167, 3}, {5720, 3}, {2446, 3}, {5644, 2}, {5645, 2}, {5649, 2}, {5656, 2},
      {5657, 2}, {2096, 2}, {3218, 2}, {2171, 2}, {5716, 2}, {4056, 2}, {4295, 2}, {4358, 2},
      {0, 0});
CLIPS(kOppMistakeMiddle, {4634, 7}, {4638, 7}, {5718, 7}, {2606, 7}, {2687, 7}, {4654, 13},
      {4653, 13}, {4637, 8}, {4636, 8}, {4641, 8}, {4711, 8}, {2035, 1}, {2036, 1}, {4085, 5},
      {0, 0});
CLIPS(kOppBlunderOpener, {4738, 5}, {4739, 5}, {4776, 5}, {4746, 8}, {4652, 5}, {4775, 5},
      {4681, 5}, {5641, 5}, {5643, 5}, {5646, 5}, {5647, 5}, {5648, 5}, {5650, 5}, {4732, 4},
      {5651, 4}, {5652, 4}, {5653, 4}, {5654, 4}, {5634, 4}, {5635, 4}, {5655, 4}, {0, 0});
CLIPS(kOppBlunderMiddle, {4634, 9}, {4638, 9}, {5718, 9}, {2606, 9}, {2687, 9}, {4654, 10},
      {4653, 9}, {4637, 9}, {4636, 9}, {4641, 9}, {4711, 9}, {0, 0});
CLIPS(kOppBlunderFollowA, {4622, 50}, {4620, 50});
CLIPS(kOppBlunderFollowB, {4606, 50}, {4605, 50});
CLIPS(kOppOnlyMove, {2742, 5}, {5598, 5}, {4364, 6}, {2743, 6}, {2581, 1}, {4774, 5}, {4646, 5},
      {4648, 5}, {4745, 6}, {3634, 5}, {3820, 6}, {3212, 6}, {3219, 2}, {4329, 5}, {3191, 3},
      {2772, 4}, {0, 25});
CLIPS(kOppOnlyMoveBlack, {4205, 25}, {0, 75});
CLIPS(kOppBestMove, {5719, 4}, {2090, 4}, {3224, 4}, {3226, 4}, {4672, 6}, {4766, 6}, {3225, 6},
      {4129, 3}, {0, 63});

// ---- The better line ----
CLIPS(kLineClosing, {3183, 9}, {2329, 9}, {4642, 9}, {4643, 9}, {4677, 10}, {4665, 10}, {4717, 10},
      {4716, 1}, {2108, 5}, {4647, 4}, {4649, 4}, {4651, 4}, {4762, 5}, {0, 11});
// 4729 has weight 0 and so no share in the pick, yet CommentaryClipIds still reports it, because
// that function tests ids and not weights.
CLIPS(kPvReply, {4718, 15}, {4713, 10}, {4751, 10}, {4752, 15}, {3184, 10}, {3341, 10}, {3164, 15},
      {4754, 15}, {4729, 0}, {0, 0});
// All four ids come from kPvReply, where their weights are 0 + 15 + 15 + 15 = 45 of 100.
IDS(kPvReplyFlags, {4729, 0}, {4754, 0}, {3164, 0}, {4752, 0});
CLIPS(kConnector, {3137, 4}, {2532, 5}, {2128, 5}, {2912, 5}, {2935, 4}, {4845, 4}, {5866, 4},
      {5868, 4}, {5869, 4}, {5870, 3}, {5871, 1}, {5873, 1}, {5874, 1}, {5875, 1}, {5876, 1},
      {5877, 4}, {5878, 5}, {5879, 4}, {5880, 4}, {5881, 4}, {5862, 5}, {5863, 5}, {5864, 5},
      {2507, 5}, {5872, 1}, {5892, 1}, {5468, 1}, {0, 11});
CLIPS(kConnectorOdd, {4988, 40}, {4989, 40}, {4132, 20});
CLIPS(kConnectorEven, {4962, 30}, {4963, 30}, {5467, 20}, {4193, 20});
// Each clip here is also in kConnector, but that list leaves a weight of 11 to silence and this
// one leaves none.
CLIPS(kConnectorAfterReply, {3137, 8}, {2532, 8}, {2128, 8}, {2912, 8}, {2935, 8}, {5866, 8},
      {5869, 8}, {5871, 8}, {5878, 9}, {5862, 9}, {5864, 9}, {2507, 9}, {0, 0});

// The values go by position, in the order of Verdict's fields; since most are ClipLists, two
// swapped lines would still compile. The lists are copied as pointer and count and share their
// entries. The phrase tables are given by address because they are filled later in the start-up: a
// copy taken here would be empty. With k at 8 the rolls 8, 9 and 10 take the lead-in branch, but
// the lead-in list is empty.
const Verdict kSmallMistake{kSmallO,
                            8,
                            kNone,
                            kSmallA,
                            kSmallS,
                            kSmallM,
                            kSmallBeforeWhen,
                            kSmallBeforeM,
                            kNone,
                            kSmallX1,
                            kSmallX2,
                            kSmallZ,
                            &phrases::kSmallMistake,
                            &phrases::kSmallBetter,
                            true,
                            false};
// Here the clip before the middle one is left out and the clip after it is filled in, the reverse
// of the small mistake. With k at 7 the rolls 7 to 10 take the lead-in branch.
const Verdict kMistake{kMistakeO,
                       7,
                       kMistakeL,
                       kMistakeA,
                       kMistakeS,
                       kMistakeM,
                       kNone,
                       kNone,
                       kMistakeAfterM,
                       kMistakeX1,
                       kMistakeX2,
                       kMistakeZ,
                       &phrases::kMistake,
                       &phrases::kMistakeBetter,
                       false,
                       false};
// No opener suppresses the middle clip, as the skip set is empty. X1 and X2 are borrowed from
// kMistake.
const Verdict kBigMistake{kBigO,
                          7,
                          kBigL,
                          kBigA,
                          kNone,
                          kBigM,
                          kNone,
                          kNone,
                          kBigAfterM,
                          kMistakeX1,
                          kMistakeX2,
                          kBigZ,
                          &phrases::kBigMistake,
                          &phrases::kBigBetter,
                          false,
                          false};
// The last flag marks the blunder. Its z list is kNone, so that pick gives 0.
const Verdict kBlunder{kBlunderO,
                       7,
                       kBlunderL,
                       kBlunderA,
                       kNone,
                       kBlunderM,
                       kNone,
                       kNone,
                       kBlunderAfterM,
                       kMistakeX1,
                       kMistakeX2,
                       kNone,
                       &phrases::kBlunder,
                       &phrases::kBlunderBetter,
                       false,
                       true};

// Left out on purpose are the Choice lists, whose entries are branch numbers, and the IDS sets,
// whose ids already stand in the lists they refer to. The lists inside the verdicts are entered
// one by one, since the verdicts themselves are not walked.
static const ClipList* const kAll[] = {
    &kFixed,
    &kFirstPlyLeadIn,
    &kLeadInShared,
    &kLeadInOdd,
    &kLeadInEven,
    &kAnnounceShared,
    &kAnnounceOdd,
    &kAnnounceEven,
    &kUserMates,
    &kResignOdd,
    &kResignEven,
    &kEnd100,
    &kEndDraw,
    &kEndFifty,
    &kEndStalemate,
    &kEndInsufficient,
    &kSmallO,
    &kSmallA,
    &kSmallM,
    &kSmallBeforeM,
    &kSmallX1,
    &kSmallX1White,
    &kSmallX1Black,
    &kSmallX2,
    &kSmallZ,
    &kMistakeO,
    &kMistakeL,
    &kMistakeA,
    &kMistakeM,
    &kMistakeAfterM,
    &kMistakeX1,
    &kMistakeX2,
    &kMistakeZ,
    &kBigO,
    &kBigL,
    &kBigA,
    &kBigM,
    &kBigAfterM,
    &kBigZ,
    &kBlunderO,
    &kBlunderL,
    &kBlunderA,
    &kBlunderM,
    &kBlunderAfterM,
    &kFollowUpA,
    &kFollowUpB,
    &kBlunderSting,
    &kOnlyMove,
    &kBestMove,
    &kOppMistakeOpener,
    &kOppMistakeMiddle,
    &kOppBlunderOpener,
    &kOppBlunderMiddle,
    &kOppBlunderFollowA,
    &kOppBlunderFollowB,
    &kOppOnlyMove,
    &kOppOnlyMoveBlack,
    &kOppBestMove,
    &kLineClosing,
    &kPvReply,
    &kConnector,
    &kConnectorOdd,
    &kConnectorEven,
    &kConnectorAfterReply,
};

}  // namespace clips

namespace phrases {

// Each row keeps a text beside its weight, and the two functions split the rows into the parallel
// arrays that PhraseTable needs, with the row number as the picked value. For kBlunder the weights
// become {0, 20} to {4, 20}, and a pick of 1 gives "A blunder." The arrays are function statics,
// so the pointers stay valid. The tables are filled while the program starts, so another file's
// static initialiser must not pick from them.
#define PHRASES(name, ...)                                         \
    static const struct name##Row {                                \
        const char* text;                                          \
        std::uint32_t weight;                                      \
    } name##Rows[] = {__VA_ARGS__};                                \
    static const char* const* name##Texts() {                      \
        static const char* t[std::size(name##Rows)];               \
        for (std::size_t i = 0; i < std::size(name##Rows); ++i)    \
            t[i] = name##Rows[i].text;                             \
        return t;                                                  \
    }                                                              \
    static const WeightedEntry32* name##Weights() {                \
        static WeightedEntry32 w[std::size(name##Rows)];           \
        for (std::size_t i = 0; i < std::size(name##Rows); ++i)    \
            w[i] = {std::uint32_t(i), name##Rows[i].weight};       \
        return w;                                                  \
    }                                                              \
    const PhraseTable name {                                       \
        name##Texts(), name##Weights(), int(std::size(name##Rows)) \
    }

PHRASES(kSmallMistake, {"Imprecise.", 15}, {"Incorrect.", 15}, {"Inexact.", 15},
        {"Inaccurate.", 15}, {"A somewhat weak move.", 10}, {"Not the best choice.", 10},
        {"Not an extremely bad move, but not best.", 10}, {"Not the best move.", 10});
PHRASES(kSmallBetter, {"A slightly better move.", 15}, {"Somewhat better.", 15},
        {"A slightly better choice.", 15}, {"A somewhat stronger move.", 15},
        {"Slightly better.", 20}, {"A slight improvement.", 20});
PHRASES(kMistake, {"Not the best move.", 15}, {"A weak move.", 15}, {"Not the best choice.", 15},
        {"A bad move.", 15}, {"Not a good move.", 15}, {"An inferior move.", 15},
        {"A poor choice.", 10});
PHRASES(kMistakeBetter, {"A better move.", 20}, {"An improvement.", 20}, {"A better choice.", 20},
        {"A stronger move.", 20}, {"Preferable.", 10}, {"More precise.", 10});
PHRASES(kBigMistake, {"A very poor choice.", 20}, {"A very weak move.", 20},
        {"Quite a bad move.", 20}, {"A very bad move.", 20}, {"A big mistake.", 20});
// "Clearly better." stands twice and has 15 + 20 = 35 of 100.
PHRASES(kBigBetter, {"A much better move.", 15}, {"Clearly better.", 15},
        {"A much better choice.", 15}, {"A much stronger move.", 15}, {"Clearly better.", 20},
        {"A superior move.", 20});
PHRASES(kBlunder, {"A very bad choice.", 20}, {"A blunder.", 20}, {"A very serious error.", 20},
        {"Very bad.", 20}, {"A very big mistake.", 20});
// The repeated "Clearly better." has 20 + 20 = 40 of 100.
PHRASES(kBlunderBetter, {"A much better move.", 20}, {"Clearly better.", 20},
        {"A much better choice.", 20}, {"A much stronger move.", 20}, {"Clearly better.", 20});
PHRASES(kOnlyMove, {"No good alternative.", 20}, {"The only move.", 20}, {"A forced move.", 20},
        {"Necessary.", 20}, {"Forced.", 20});
PHRASES(kBestMove, {"A very good choice.", 10}, {"The best choice.", 10}, {"The best move.", 10},
        {"A good move.", 10}, {"An excellent move.", 15}, {"An outstanding move.", 15},
        {"A fine move.", 15}, {"A good choice.", 15});
PHRASES(kComputerBlunder, {"A very weak move.", 10}, {"An extremely bad move.", 10},
        {"A very bad move.", 10}, {"A big mistake.", 10}, {"An oversight.", 15},
        {"A big error.", 15}, {"A great inaccuracy.", 15}, {"A blunder.", 15});

}  // namespace phrases

std::vector<std::uint16_t> CommentaryClipIds() {
    std::vector<std::uint16_t> ids;
    // Only the id is tested, so entries of weight 0 are kept, which kFixed relies on.
    for (const ClipList* list : clips::kAll)
        for (int i = 0; i < list->count; ++i)
            if (list->entries[i].id)
                ids.push_back(list->entries[i].id);
    // Sorting must come first, because unique removes only equal neighbours.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}
