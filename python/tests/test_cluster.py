"""cluster_size_histogram: outcomes that do not depend on the draws, bad inputs."""

import numpy as np
import pytest

import quorvex
from conftest import assert_unchanged, requires, unchanged

needs_clustering = requires("rand_hclust_condensed", "rand_hclust_seeded_status")


def random_distances(rng, n):
    d = rng.uniform(0.5, 5.0, size=(n, n))
    d = (d + d.T) / 2
    np.fill_diagonal(d, 0.0)
    return d


@needs_clustering
def test_one_object():
    assert quorvex.cluster_size_histogram(np.zeros((1, 1))).tolist() == [1]


@needs_clustering
def test_positive_distances_end_in_one_cluster(rng):
    n = int(rng.integers(2, 30))
    counts = quorvex.cluster_size_histogram(random_distances(rng, n))
    assert counts.dtype == np.int32
    assert counts.tolist() == [0] * (n - 1) + [1]


@needs_clustering
def test_missing_marker_blocks_merges(rng):
    n = 6
    d = np.full((n, n), -1.0)
    assert quorvex.cluster_size_histogram(d, missing=-1.0).tolist() == [n, 0, 0, 0, 0, 0]
    # NaN (the default) marks nothing, and negative distances are refused
    with pytest.raises(ValueError, match=r"must not be negative: d\[0, 1\] = -1.0"):
        quorvex.cluster_size_histogram(d)
    two = np.array([[0, np.inf], [np.inf, 0]])
    assert quorvex.cluster_size_histogram(two).tolist() == [2, 0]


@needs_clustering
def test_groups_separated_by_missing_distances_merge_within(rng):
    for _ in range(3):
        sizes = rng.integers(1, 6, size=int(rng.integers(1, 5)))
        group = np.repeat(np.arange(sizes.size), sizes)
        n = group.size
        d = random_distances(rng, n)
        d[group[:, None] != group[None, :]] = -7.5
        snapshot = unchanged(d)
        counts = quorvex.cluster_size_histogram(d, missing=-7.5)
        assert_unchanged(snapshot)
        assert counts.tolist() == np.bincount(sizes - 1, minlength=n).tolist()


@needs_clustering
def test_counts_accumulate_in_the_callers_array(rng):
    d = random_distances(rng, 5)
    counts = np.zeros(5, dtype=np.int32)
    assert quorvex.cluster_size_histogram(d, counts=counts) is counts
    quorvex.cluster_size_histogram(d, counts=counts)
    assert counts.tolist() == [0, 0, 0, 0, 2]


@needs_clustering
def test_every_object_is_counted_once(rng):
    n = 40
    points = rng.uniform(size=(n, 2))
    d = np.sqrt(((points[:, None] - points[None]) ** 2).sum(-1))
    d[d > 0.3] = -1.0
    counts = quorvex.cluster_size_histogram(d, missing=-1)
    assert (np.arange(1, n + 1) * counts).sum() == n


def condensed(d):
    """The pdist order: (0, 1), (0, 2), ..., (n - 2, n - 1)."""
    return d[np.triu_indices(len(d), 1)]


@needs_clustering
def test_condensed_form_equals_the_square_form(rng):
    from scipy.spatial.distance import pdist, squareform
    points = rng.uniform(size=(12, 2))
    vector = pdist(points)
    assert np.array_equal(squareform(vector)[np.triu_indices(12, 1)], condensed(squareform(vector)))
    assert quorvex.cluster_size_histogram(vector).tolist() == [0] * 11 + [1]
    # groups apart by a missing marker: the outcome does not depend on the draws
    sizes = [3, 1, 4]
    group = np.repeat(np.arange(3), sizes)
    d = random_distances(rng, group.size)
    d[group[:, None] != group[None, :]] = -1.0
    expected = np.bincount(np.array(sizes) - 1, minlength=group.size).tolist()
    assert quorvex.cluster_size_histogram(condensed(d), missing=-1.0).tolist() == expected
    assert quorvex.cluster_size_histogram(d, missing=-1.0).tolist() == expected


@needs_clustering
def test_sparse_distances_are_densified_zeros_included():
    from scipy import sparse
    d = np.array([[0, 2.0, -1], [2.0, 0, -1], [-1, -1, 0]])
    stored = sparse.csr_array(d)
    stored.data[stored.data == 2.0] = 0.0       # explicit zeros: distance 0
    d[d == 2.0] = 0.0
    for given in (d, stored, sparse.coo_matrix(d)):
        assert quorvex.cluster_size_histogram(given, missing=-1.0).tolist() == [1, 1, 0]


@needs_clustering
@pytest.mark.parametrize("vector, expected", [
    ([], [1]),                 # pdist of a single point
    ([2.0], [0, 1]),
    ([1.0, -1.0, -1.0], [1, 1, 0]),
])
def test_small_condensed_vectors(vector, expected):
    assert quorvex.cluster_size_histogram(np.array(vector), missing=-1.0).tolist() == expected


@needs_clustering
def test_max_distance_makes_far_pairs_missing(rng):
    # two tight groups far apart: beyond the threshold nothing joins them
    group = np.repeat([0, 1], [4, 3])
    d = random_distances(rng, 7) * 0.1
    d[group[:, None] != group[None, :]] = 50.0
    snapshot = unchanged(d)
    assert quorvex.cluster_size_histogram(d, max_distance=10.0).tolist() == [0, 0, 1, 1, 0, 0, 0]
    assert_unchanged(snapshot)
    assert quorvex.cluster_size_histogram(d, max_distance=50.0).tolist() == [0] * 6 + [1]
    assert quorvex.cluster_size_histogram(condensed(d), max_distance=10.0).tolist() == \
        [0, 0, 1, 1, 0, 0, 0]


@needs_clustering
def test_max_distance_combines_with_missing():
    # 0-1-2 are close, 3 is far from all, and 1-2 is marked missing
    d = np.array([[0, 1, 1, 99], [1, 0, 2, 99], [1, 2, 0, 99], [99, 99, 99, 0.0]])
    assert quorvex.cluster_size_histogram(d, missing=2.0, max_distance=5).tolist() == [2, 1, 0, 0]
    # without the marker, 2 is a distance: every pair within 5 merges
    assert quorvex.cluster_size_histogram(d, max_distance=5).tolist() == [1, 0, 1, 0]


@needs_clustering
@pytest.mark.parametrize("present", [[-np.inf], [-np.inf, np.inf]])
def test_the_chosen_marker_matches_no_distance_in_the_data(present):
    # infinite distances in the data must not turn into missing ones
    d = np.full((4, 4), 1.0)
    d[0, 1] = d[1, 0] = 50.0
    d[2, 3] = d[3, 2] = present[-1]          # an edge case the marker must avoid
    np.fill_diagonal(d, 0.0)
    if len(present) == 2:
        d[0, 0] = -np.inf                     # never read, but present in the data
    from quorvex import cluster
    for form in (cluster._Form(d, 4, False), cluster._Form(condensed(d), 4, True)):
        marked, marker = cluster._marked_missing(form, np.nan, 10.0)
        assert not np.isnan(marker)
        assert np.count_nonzero(marked.values == marker) == np.count_nonzero(form.values > 10.0)


@pytest.mark.parametrize("distances, kwargs, message", [
    (np.zeros(4), {}, r"condensed vector holds n\(n - 1\)/2 distances, got 4, which lies "
                      r"between 3 \(n = 3\) and 6 \(n = 4\)"),
    (np.zeros((2, 2, 2)), {}, "distances must be a 2-D"),
    (np.zeros((2, 2)), {"max_distance": np.nan}, "max_distance must be a real number, not NaN"),
    (np.zeros((2, 2)), {"max_distance": "far"}, "max_distance must be a real number"),
    (np.zeros((2, 3)), {}, "distances must be square"),
    (np.zeros((2, 2)), {"missing": "NA"}, "missing must be a real number"),
    (np.zeros((2, 2)), {"missing": [1.0]}, "missing must be a real number"),
    (np.zeros((2, 2)), {"counts": np.zeros(2, dtype=np.int64)}, "counts must have dtype int32"),
    (np.zeros((2, 2)), {"counts": np.zeros(3, dtype=np.int32)}, r"counts must have shape \(2,\)"),
    (np.zeros((2, 2)), {"counts": [0, 0]}, "counts must be a numpy int32 array"),
    (np.zeros((2, 2)), {"counts": np.zeros(4, dtype=np.int32)[::2]}, "counts must be C-contiguous"),
    (np.broadcast_to(np.zeros(1), (46341, 46341)), {}, r"distances: n\*n must be below 2\*\*31"),
])
def test_bad_inputs_are_rejected(distances, kwargs, message):
    with pytest.raises(ValueError, match=message):
        quorvex.cluster_size_histogram(distances, **kwargs)


def test_counts_that_would_pass_the_int32_limit_are_refused_and_kept():
    apart = np.array([[0.0, -1.0], [-1.0, 0.0]])
    counts = np.array([2**31 - 2, 5], dtype=np.int32)
    with pytest.raises(OverflowError, match="beyond the int32 limit"):
        quorvex.cluster_size_histogram(apart, missing=-1.0, counts=counts)
    assert counts.tolist() == [2**31 - 2, 5]
    counts[0] = 2**31 - 3
    quorvex.cluster_size_histogram(apart, missing=-1.0, counts=counts)
    assert counts.tolist() == [2**31 - 1, 5]


def test_read_only_counts_are_rejected():
    counts = np.zeros(2, dtype=np.int32)
    counts.flags.writeable = False
    with pytest.raises(ValueError, match="counts must be writeable"):
        quorvex.cluster_size_histogram(np.zeros((2, 2)), counts=counts)


@requires("rand_hclust_seeded")
def test_condensed_and_max_distance_give_the_runs_of_the_square_form(rng):
    # With the same seeds the wrapper's forms must be the very same runs.
    n = int(rng.integers(5, 40))
    points = rng.uniform(size=(n, 2))
    d = np.sqrt(((points[:, None] - points[None]) ** 2).sum(-1))
    seed = int(rng.integers(0, 2**31))
    square = quorvex.cluster_size_histogram(d, repeats=5, random_state=seed)
    assert quorvex.cluster_size_histogram(condensed(d), repeats=5, random_state=seed).tolist() \
        == square.tolist()
    marked = np.where(d > 0.3, -2.0, d)
    expected = quorvex.cluster_size_histogram(marked, missing=-2.0, repeats=5, random_state=seed)
    for given in (d, condensed(d)):
        got = quorvex.cluster_size_histogram(given, max_distance=0.3, repeats=5, random_state=seed)
        assert got.tolist() == expected.tolist(), f"seed {seed}"


_STARVED_RUN = """
import resource
import numpy as np
import quorvex
quorvex.lib()
n = 2500
d = np.ones((n, n)) - np.eye(n)
size = next(int(line.split()[1]) * 1024 for line in open("/proc/self/status")
            if line.startswith("VmSize:"))
# Room for the wrapper, not for the library's 8.6 * n**2 bytes of scratch.
cap = size + 24 * 2**20
resource.setrlimit(resource.RLIMIT_AS, (cap, cap))
try:
    print(quorvex.cluster_size_histogram(d, random_state=1)[-1])
except MemoryError as error:
    print("MemoryError", error)
"""


@needs_clustering
def test_a_run_without_its_working_storage_raises_memory_error():
    import subprocess
    import sys
    # The library returns without counting anything when it cannot obtain
    # its scratch storage; an all-zero histogram must not pass for a result.
    out = subprocess.run([sys.executable, "-c", _STARVED_RUN], capture_output=True, text=True,
                         timeout=120)
    assert out.returncode == 0, out.stderr
    assert out.stdout.startswith("MemoryError rand_hclust_seeded_status could not obtain its working "
                                 "storage"), out.stdout


@needs_clustering
@pytest.mark.parametrize("given, missing, named", [
    (np.array([1.0, 2.0, -0.5]), None, r"distances\[2\] \(the pair 1, 2\) = -0.5"),
    (np.array([1.0, -3.0, -0.5, 2.0, 1.0, 1.0]), -3.0, r"distances\[2\] \(the pair 0, 3\) = -0.5"),
    (np.array([[0.0, 1.0, 2.0], [1.0, 0.0, -np.inf], [2.0, -np.inf, 0.0]]), None, r"d\[1, 2\] = -inf"),
])
def test_negative_distances_are_refused_naming_the_first(given, missing, named):
    with pytest.raises(ValueError, match=named):
        quorvex.cluster_size_histogram(given, missing=missing)


@needs_clustering
def test_negative_zero_markers_and_a_negative_diagonal_pass():
    assert quorvex.cluster_size_histogram(np.array([-0.0, 1.0, 1.0])).tolist() == [0, 0, 1]
    assert quorvex.cluster_size_histogram(np.array([-2.0, -2.0, 1.0]), missing=-2.0).tolist() == [1, 1, 0]
    square = np.array([[-5.0, 1.0], [1.0, -5.0]])
    assert quorvex.cluster_size_histogram(square).tolist() == [0, 1]


@needs_clustering
def test_condensed_and_square_forms_give_the_same_runs(rng):
    # The condensed form goes to rand_hclust_condensed, the matrix to
    # rand_hclust_seeded_status: the same pairs give the same histogram.
    from_points = rng.random((120, 3))
    d = np.sqrt(((from_points[:, None] - from_points[None]) ** 2).sum(-1))
    d[rng.random(d.shape) < 0.05] = np.nan
    d = np.triu(d, 1) + np.triu(d, 1).T
    for max_distance in (None, 0.6):
        a = quorvex.cluster_size_histogram(condensed(d), repeats=4, random_state=5,
                                           max_distance=max_distance)
        b = quorvex.cluster_size_histogram(d, repeats=4, random_state=5, max_distance=max_distance)
        assert a.tolist() == b.tolist()
