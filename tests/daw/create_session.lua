-- ardour7-lua create_session.lua SESSION_DIR NAME
-- A new 48 kHz session with one stereo audio track "Verb". Its outputs are connected to
-- the Master bus here: headless Ardour connects them only after the save, which would
-- leave the saved session unconnected and every export silent.
io.stdout:setvbuf("no")
local dir, name = arg[1], arg[2]
assert(create_session(dir, name, 48000), "create_session failed")
do -- references to session objects live in this block only (see the end)
  local tracks = Session:new_audio_track(2, 2, nil, 1, "Verb",
    ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
  assert(tracks:size() == 1, "track creation failed")
  local track = tracks:front()
  for c = 0, 1 do
    local port = track:output():audio(c)
    track:output():connect(port, "Master/audio_in " .. (c + 1), nil)
    assert(port:connected(), "could not connect " .. port:name() .. " to the Master bus")
  end
  Session:save_state("", false, false, false, false, false)
end
-- Lua must drop its references before the session goes, or Ardour frees them twice at exit.
collectgarbage(); collectgarbage()
close_session()
print("OK create_session")
