-- The main script of a model: it runs when the model's session becomes current.
-- Functions defined here can be bound to macros and animations.

local origin = zrv.vector(0, 0, 0)

function describe(v)
  return "(" .. tostring(v) .. ")"
end

print("Main script of the model loaded; origin " .. describe(origin) .. ".")
