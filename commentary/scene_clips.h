// The clips the King's cut-scene speech can say, kept beside its builders (scene_script.cpp):
// the builders' tests walk every branch and compare what is said with these lists, and the data
// generator makes the queen's lip-sync records from them. Header-only, so the generator needs
// no part of the commentary library.
#pragma once

// The queen's lines (op 6), spoken numbers' parts (3084-3131) aside.
inline constexpr int kSceneQueenClips[] = {
    2188, 2405, 2411, 2442, 2443, 2507, 2649, 2650, 2701, 2702, 2703, 2704, 2729, 2773, 2794, 2809,
    2850, 2851, 2864, 2889, 2898, 2900, 2902, 2903, 2904, 2910, 2914, 2915, 2917, 2918, 2919, 2925,
    2926, 2938, 2939, 2963, 2969, 2970, 2974, 2979, 2980, 2986, 3000, 3015, 3016, 3027, 3028, 3032,
    3042, 3043, 3044, 3045, 3052, 3490, 3629, 3637, 4044, 4075, 4197, 4277, 4296, 4975, 4976, 4977,
    4978, 4986, 4996, 5221, 5276, 5277, 5281, 5282, 5283, 5284, 5287, 5288, 5290, 5292, 5293, 5294,
    5295, 5296, 5297, 5305, 5309, 5310, 5311, 5315, 5321, 5322, 5324, 5325, 5326, 5328, 5329, 5332,
    5333, 5334, 5335, 5337, 5338, 5339, 5340, 5341, 5344, 5345, 5346, 5347, 5348, 5349, 5350, 5351,
    5354, 5356, 5358, 5361, 5363, 5365, 5366, 5367, 5368, 5369, 5370, 5371, 5373, 5376, 5377, 5379,
    5382, 5386, 5388, 5389, 5392, 5393, 5574, 5630, 5663, 5695, 5697, 5754, 5769, 5770, 5771, 5772,
    5781, 5782, 5783, 5784, 5883, 5888, 5889, 5901};
// The King's lines (op 1, the speech channel); 5315 is the queen's recording.
inline constexpr int kSceneKingClips[] = {4287, 5314, 5315, 5357, 5867, 5882, 5884,
                                          5885, 5886, 5887, 5890, 5891, 9205, 9206};
// The spoken numbers' part clips the queen says (thousands, hundreds, tens, units).
inline constexpr int kSceneFirstNumberClip = 3084;
inline constexpr int kSceneLastNumberClip = 3131;
