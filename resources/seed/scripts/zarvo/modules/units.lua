-- Length conversions shared by scripts: 1 LDU is 0.4 mm.
units = units or {}

function units.lduToMm(ldu)
  return ldu * 0.4
end

function units.mmToLdu(mm)
  return mm / 0.4
end
