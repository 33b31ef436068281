-- ardour7-lua insert.lua SESSION_DIR NAME FORMAT PLUGIN OUT_DIR OUT_NAME 'Name=value'... 'Name@t:v,t:v...'...
-- Inserts the plug-in first on track "Verb", sets its parameters, gives those written
-- Name@... an automation lane that plays (t in seconds, v as for the settings, VST3
-- only), saves the session and exports it, all in one process. FORMAT is VST3 (PLUGIN is the plug-in's name, found in
-- the scanner's cache for $EMBERLUNE_VST3_DIR; values are normalised) or LV2 (PLUGIN is
-- the URI, found through LV2_PATH; values are plain, since Ardour shows an LV2 plug-in's
-- parameters as patch properties, reached only through property automation controls).
io.stdout:setvbuf("no")
local dir, name, format, plugin, outdir, outname = arg[1], arg[2], arg[3], arg[4], arg[5], arg[6]
local session = dofile(debug.getinfo(1, "S").source:sub(2):match("^(.*/)") .. "session.lua")
do -- references to session objects live in this block only
  local track = session.open(dir, name, format)
  assert(track:to_track():playlist():region_list():size() == 1, "the input region is missing")
  local proc = ARDOUR.LuaAPI.new_plugin(Session, plugin, ARDOUR.PluginType[format], "")
  assert(not proc:isnil(), "Ardour does not know the " .. format .. " plug-in " .. plugin)
  assert(track:add_processor_by_index(proc, 0, nil, true) == 0, "add_processor failed")
  local insert = proc:to_insert(); local plug = insert:plugin(0)
  print(string.format("inserted %s by %s, %d in, %d out", proc:name(), plug:maker(),
    insert:input_streams():n_audio(), insert:output_streams():n_audio()))

  local settings, lanes = {}, {}
  for k = 7, #arg do
    local ln, points = arg[k]:match("^(.-)@(.+)$")
    if ln then
      lanes[ln] = {}
      for t, v in points:gmatch("([-%d.eE+]+):([-%d.eE+]+)") do
        table.insert(lanes[ln], { tonumber(t), tonumber(v) })
      end
      assert(#lanes[ln] > 0, "bad automation '" .. arg[k] .. "'")
    else
      local pn, v = arg[k]:match("^(.-)=([-%d.eE+]+)$")
      assert(pn and tonumber(v), "bad setting '" .. arg[k] .. "'")
      settings[pn] = tonumber(v)
    end
  end
  assert(format == "VST3" or next(lanes) == nil, "automation lanes are for VST3 only")

  if format == "VST3" then
    -- set_plugin_insert_param counts control inputs, not ports.
    local index, c = {}, 0
    for i = 0, plug:parameter_count() - 1 do
      if plug:parameter_is_control(i) and plug:parameter_is_input(i) then index[plug:parameter_label(i)] = c; c = c + 1 end
    end
    for pn, v in pairs(settings) do
      assert(index[pn], "no parameter titled '" .. pn .. "'")
      assert(ARDOUR.LuaAPI.set_plugin_insert_param(insert, index[pn], v), "could not set '" .. pn .. "'")
    end
    -- Lanes are addressed by the plug-in's own parameter numbers.
    local port = {}
    for i = 0, plug:parameter_count() - 1 do port[plug:parameter_label(i)] = i end
    for ln, points in pairs(lanes) do
      assert(port[ln], "no parameter titled '" .. ln .. "'")
      local ac = proc:to_automatable():automation_control(
        Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, port[ln]), true)
      assert(not ac:isnil(), "no automation control for '" .. ln .. "'")
      local list = ac:alist()
      for _, point in ipairs(points) do
        list:add(Temporal.timepos_t(math.floor(point[1] * Session:nominal_sample_rate() + 0.5)), point[2], false, false)
      end
      ac:set_automation_state(ARDOUR.AutoState.Play)
      print(string.format("automation lane '%s': %d points", ln, list:size()))
    end
  else
    local PluginPropertyAutomation = 8 -- ARDOUR::AutomationType in 7.3; not exported to Lua
    local props = {}
    for p in proc:to_automatable():all_automatable_params():iter() do
      if p:type() == PluginPropertyAutomation then
        local ac = proc:to_automatable():automation_control(p, false)
        props[ac:desc().label] = ac
      end
    end
    for pn, v in pairs(settings) do
      assert(props[pn], "no property labelled '" .. pn .. "'")
      props[pn]:set_value(v, PBD.GroupControlDisposition.NoGroup)
    end
    props = nil
    -- The values travel to the plug-in as messages in the next process cycles.
    ARDOUR.LuaAPI.usleep(300000)
  end

  Session:save_state("", false, false, false, false, false)
  print("saved")
  session.exportAndExit(outdir, outname, "OK insert") -- ends the process
end
