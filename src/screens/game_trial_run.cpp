#include "screens/game_trial_run.h"

#include "exe/game_trial.h"

void tryInGame(Workspace& ws) {
  GameTrialRequest request;
  request.archive = &ws.archive;
  request.identity = ws.file;
  request.folder = ws.file.folder;
  request.target = ws.file.target;
  request.dataLength = ws.file.fileBytes.size();
  request.huffman = ws.file.huffman;
  const Result<GameFiles, TrialRefusal> files = buildGameFiles(request);
  if (!files) {
    ws.notice = trialRefusalText(files.error()) + ".";
    return;
  }
  const Result<TrialFolder, TrialRefusal> started = startGameTrial(request, files.value());
  if (!started) {
    ws.notice = trialRefusalText(started.error()) + ".";
    return;
  }
  ws.notice = "DOSBox runs " + files.value().exeName + " from " + started.value().gameFolder + ".";
}
