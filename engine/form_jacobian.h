// The derivatives of the ETRS89 forms by geocentric X, Y, Z and back: with the chain's linear
// part (chain_linear_part.h) they carry a covariance from the source's form to the target's.
#pragma once

#include "engine/chain_linear_part.h"
#include "engine/etrs_form.h"
#include "engine/frame_kernels.h"

namespace koravin {

// d(X, Y, Z) / d(numbers) at the position `numbers` given in `form` (the identity for
// geocentric X, Y, Z); latitude and longitude in degrees, as the form's numbers. False where
// the form has no position there.
bool GeocentricByForm(EtrsForm form, const FormNumbers& numbers, Matrix3& derivative);

// d(numbers) / d(X, Y, Z) of `form` at the position whose numbers in `form` are `numbers`.
// False where the form has no position there.
bool FormByGeocentric(EtrsForm form, const FormNumbers& numbers, Matrix3& derivative);

// The whole derivative: d(output numbers, velocities) / d(input numbers, velocities) of a
// point given as `input` in `inputForm` and transformed into `output` in `outputForm` by a
// chain whose linear part on X, Y, Z and the velocities is `chain`. False where either form
// has no position.
bool FormJacobian(const Matrix6& chain, EtrsForm inputForm, const FormNumbers& input,
                  EtrsForm outputForm, const FormNumbers& output, Matrix6& jacobian);

}  // namespace koravin
