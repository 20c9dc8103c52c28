#pragma once
// The long runs of the group "Optimierung und Analyse": the chip optimiser,
// the parameter sweep (a benchmark run per value, optionally per project of a
// list) and the batch run (a benchmark run per project of a list).
class Tmainform;

namespace BatchRuns {

void OptimizeChipareaBtnClick(Tmainform& m);
void OptimizeAndCalcByFrequencyBtnClick(Tmainform& m);
void BatchProcessingBtnClick(Tmainform& m);

}  // namespace BatchRuns
